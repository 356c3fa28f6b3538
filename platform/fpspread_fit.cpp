#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>
#include <vector>

#include "fpspread.h"
#include "fpspread_parts.h"

namespace tv {

int LongestDateTimeWidth(const QFontMetrics& fm) {
    int width = 0;
    for (int hour : {10, 22})
        width = std::max(
            width,
            fm.horizontalAdvance(fpSpread::DateTimeText(MakeDateTime(2000, 12, 28, hour, 58, 58))));
    return width;
}

void fpSpread::SetColumnsFollowFont(bool on) {
    followFont_ = on;
    FitColumns();
}

void fpSpread::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) FitColumns();
}

void fpSpread::SetRowHeight(int height) {
    QHeaderView* rows = view_->verticalHeader();
    height = std::clamp(height, rows->minimumSectionSize(), rows->maximumSectionSize());
    // A new height costs a walk over every row in the header, so while a window lays itself
    // out (one fit for every size its frame passes through) only the last height is kept; it
    // is put in place before the grid next paints, or once the events of the moment have run.
    wantedRowHeight_ = height == rows->defaultSectionSize() ? 0 : height;
    if (wantedRowHeight_ == 0 || rowHeightPosted_) return;
    rowHeightPosted_ = true;
    QMetaObject::invokeMethod(this, [this] { PlaceRowHeight(); }, Qt::QueuedConnection);
}

void fpSpread::PlaceRowHeight() {
    rowHeightPosted_ = false;
    const int height = wantedRowHeight_;
    wantedRowHeight_ = 0;
    QHeaderView* rows = view_->verticalHeader();
    if (height == 0 || rows->defaultSectionSize() == height) return;
    // The header would also tell the view of each row; with millions of rows that would cost
    // more than the whole fill. Every row has the default height, so the view is laid out once
    // instead.
    {
        const QSignalBlocker quiet(rows);
        rows->setDefaultSectionSize(height);
    }
    view_->doItemsLayout();
    rows->viewport()->update();
    view_->viewport()->update();
}

int fpSpread::RowHeight() {
    PlaceRowHeight();
    return view_->verticalHeader()->defaultSectionSize();
}

void fpSpread::FitColumns() {
    if (!followFont_) return;
    // The widths each column needs at a font: a date-time column its longest text, any other
    // its head or a number.
    auto needs = [this](const QFont& font, std::vector<int>& widths, std::vector<bool>& isTime) {
        const QFontMetrics fm(font);
        const int pad = fm.horizontalAdvance(QStringLiteral("00"));
        const int timeWidth = LongestDateTimeWidth(fm);
        const int numberWidth = fm.horizontalAdvance(QStringLiteral("-0000.00"));
        widths.clear();
        isTime.clear();
        int sum = 0;
        for (int c = 1; c <= model_->maxCols; ++c) {
            auto src = model_->sources.find(c);
            const bool time = src != model_->sources.end() && src->second.time;
            const int head = fm.horizontalAdvance(GetText(c, 0));
            widths.push_back(std::max(time ? timeWidth : numberWidth, head) + pad);
            isTime.push_back(time);
            sum += widths.back();
        }
        return sum;
    };
    std::vector<int> widths;
    std::vector<bool> isTime;
    const int room = view_->viewport()->width();
    // Where the columns would not all fit at the grid's font, the cells take a smaller one
    // that lets every column show whole.
    QFont cells = font();
    for (int sum = needs(cells, widths, isTime); sum > room && room > 0 && cells.pointSizeF() > 4;
         sum = needs(cells, widths, isTime))
        cells.setPointSizeF(std::max(4.0, cells.pointSizeF() * std::min(0.97, double(room) / sum)));
    if (view_->font() != cells) view_->setFont(cells);
    const QFontMetrics fm(cells);
    SetRowHeight(fm.height() + fm.height() / 3);
    // The width the columns leave in the grid goes to the value columns, so no part of the
    // grid stays empty.
    int spare = room;
    for (int w : widths) spare -= w;
    const auto shares = static_cast<int>(std::count(isTime.begin(), isTime.end(), false));
    if (spare > 0 && shares > 0) {
        int given = 0, seen = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            if (isTime[i]) continue;
            ++seen;
            const int share = spare * seen / shares - given;
            widths[i] += share;
            given += share;
        }
    }
    for (size_t i = 0; i < widths.size(); ++i)
        view_->horizontalHeader()->resizeSection(static_cast<int>(i), widths[i]);
}

}  // namespace tv
