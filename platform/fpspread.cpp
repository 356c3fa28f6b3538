/*
 * Builds the grid control as a QTableView over a SpreadModel and routes the view's events through
 * eventFilter. Key presses become KeyFilter, finished selections become one RowsSelected block,
 * viewport resizes refit the columns, and paints place a pending row height. Properties such as
 * the size, arrays and read-only switch are written straight into the model, usually followed by
 * Reset. KeepDesign copies the model's contents and column widths into a Design record, and
 * ReturnToDesign writes them back with the row, selection and scroll reset.
 */
#include "fpspread.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "error.h"
#include "fpspread_parts.h"

namespace tv {
namespace {

// Lets the grid see keys typed into a cell editor too.
class FilteringDelegate : public QStyledItemDelegate {
  public:
    FilteringDelegate(QObject* filter, QObject* parent) : QStyledItemDelegate(parent), f_(filter) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                          const QModelIndex& i) const override {
        QWidget* e = QStyledItemDelegate::createEditor(parent, o, i);
        // A new editor is created for each edit, so the filter is installed each time one opens.
        if (e) e->installEventFilter(f_);
        return e;
    }

  private:
    QObject* f_;
};

}  // namespace

fpSpread::fpSpread(QWidget* parent) : QWidget(parent), model_(new SpreadModel) {
    // The model is parented to the widget, so Qt deletes it with the widget; model_ is only a
    // plain pointer.
    model_->setParent(this);
    view_ = new QTableView(this);
    view_->setModel(model_);
    view_->setItemDelegate(new FilteringDelegate(this, view_));
    view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    view_->setWordWrap(false);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(20);
    view_->horizontalHeader()->setDefaultSectionSize(140);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // The view, its cell area and both headers' viewports are filtered, because mouse releases and
    // paints arrive at the viewports rather than at the view itself.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    view_->horizontalHeader()->viewport()->installEventFilter(this);
    view_->verticalHeader()->viewport()->installEventFilter(this);
    connect(view_, &QTableView::doubleClicked, this, [this] { emit NoOpEvent(); });
    // A fresh model resets the selection model too; keep the block tracking attached.
    auto track = [this] {
        connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { selectionDirty_ = true; });
    };
    track();
    // A reset drops any pending selection block, so nothing is reported for a selection the reset
    // removed.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { selectionDirty_ = false; });
}

fpSpread::~fpSpread() = default;

struct fpSpread::Design {
    int64_t maxRows = 0;
    int maxCols = 0;
    bool readOnly = false;
    std::map<int, SpreadModel::Source> sources;
    std::unordered_map<uint64_t, QString> cells;
    std::map<int, QString> colHeads;
    std::unordered_map<int64_t, QString> rowHeads;
    QString corner;
    std::vector<int> widths;
};

void fpSpread::KeepDesign() {
    const SpreadModel& m = *model_;
    // The widths are left empty in the aggregate and filled below, one for each header section
    // 0..maxCols-1.
    design_ = std::make_unique<Design>(Design{m.maxRows,
                                              m.maxCols,
                                              m.readOnly,
                                              m.sources,
                                              m.cells,
                                              m.colHeads,
                                              m.rowHeads,
                                              m.corner,
                                              {}});
    for (int c = 0; c < m.maxCols; ++c)
        design_->widths.push_back(view_->horizontalHeader()->sectionSize(c));
}

void fpSpread::ReturnToDesign() {
    if (!design_) return;
    const Design& k = *design_;
    SpreadModel& m = *model_;
    m.maxRows = k.maxRows;
    m.maxCols = k.maxCols;
    m.readOnly = k.readOnly;
    m.sources = k.sources;
    m.cells = k.cells;
    m.colHeads = k.colHeads;
    m.rowHeads = k.rowHeads;
    m.corner = k.corner;
    // The row for Action 1 goes back to 0, which SetAction refuses until a row is set again.
    row_ = 0;
    // Reset comes after all fields are copied, so the view reloads once from the whole design.
    m.Reset();
    view_->clearSelection();
    view_->scrollToTop();
    view_->horizontalScrollBar()->setValue(0);
    // The widths are put back before FitColumns, which then applies the font-following fit when
    // that mode is on.
    for (int c = 0; c < static_cast<int>(k.widths.size()); ++c)
        view_->horizontalHeader()->resizeSection(c, k.widths[static_cast<size_t>(c)]);
    FitColumns();
}

void fpSpread::SetMaxRows(int64_t n) {
    if (n < 0) Fail("Invalid property value");
    model_->maxRows = n;
    model_->Reset();
}
int64_t fpSpread::MaxRows() const {
    return model_->maxRows;
}
void fpSpread::SetMaxCols(int n) {
    if (n < 0) Fail("Invalid property value");
    model_->maxCols = n;
    model_->Reset();
    FitColumns();
}
int fpSpread::MaxCols() const {
    return model_->maxCols;
}

void fpSpread::SetArray(int col, int64_t firstRow, const TextColumn& column) {
    SpreadModel::Source s;
    s.text = column.Store();
    s.firstRow = firstRow;
    model_->Put(col, std::move(s));
    FitColumns();
}

void fpSpread::SetArray(int col, int64_t firstRow, const TimeColumn& column) {
    SpreadModel::Source s;
    s.time = column.Store();
    s.firstRow = firstRow;
    model_->Put(col, std::move(s));
    if (followFont_) {
        FitColumns();
        return;
    }
    // A date-time column is as wide as its longest text, so no time is cut short.
    const int width = LongestDateTimeWidth(view_->fontMetrics()) + 16;
    // col is 1-based, so its header section is col - 1. For example, column 3 resizes section 2 to
    // at least 140 pixels, the default width.
    view_->horizontalHeader()->resizeSection(col - 1, std::max(width, 140));
}

void fpSpread::SetRow(int64_t row) {
    row_ = row;
}
int64_t fpSpread::Row() const {
    return row_;
}

void fpSpread::SetAction(int action) {
    if (action != 1) return;
    // Row is 1-based and must lie within 1..maxRows, with at least one column; otherwise nothing
    // happens.
    if (row_ < 1 || row_ > model_->maxRows || model_->maxCols < 1) return;
    PlaceRowHeight();  // the row is found at the height it will be shown at
    const QModelIndex i = model_->index(static_cast<int>(row_ - 1), 0);
    view_->setCurrentIndex(i);
    view_->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

void fpSpread::SetReadOnly(bool on) {
    if (on == model_->readOnly) return;
    model_->readOnly = on;
    view_->setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                              : QAbstractItemView::AnyKeyPressed |
                                    QAbstractItemView::EditKeyPressed);
    if (on) model_->Reset();  // closes an editor that is open
}
bool fpSpread::ReadOnly() const {
    return model_->readOnly;
}

void fpSpread::EmitBlock() {
    selectionDirty_ = false;
    const QItemSelection sel = view_->selectionModel()->selection();
    if (sel.isEmpty()) return;
    int top = INT32_MAX, left = INT32_MAX, bottom = -1, right = -1;
    for (const QItemSelectionRange& r : sel) {
        top = std::min(top, r.top());
        left = std::min(left, r.left());
        bottom = std::max(bottom, r.bottom());
        right = std::max(right, r.right());
    }
    // The bounding box of all selected ranges is reported, converted from 0-based model indexes to
    // 1-based columns and rows. For example, model cells from row 4, column 0 to row 9, column 2
    // give RowsSelected(1, 5, 3, 10).
    emit RowsSelected(left + 1, top + 1, right + 1, bottom + 1);
}

bool fpSpread::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(event);
            const QString t = ke->text();
            // Keys with empty text and characters below 8 are not passed to KeyFilter.
            if (!t.isEmpty() && t[0].unicode() >= 8) {
                // KeyFilter takes the key by reference. A handler that sets it to 0 swallows the
                // key press. Any other value the handler writes is not applied to the event.
                int16_t key = static_cast<int16_t>(t[0].unicode());
                emit KeyFilter(key);
                if (key == 0) return true;
            }
            break;
        }
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            // A selection is reported once a key or button is released, not at each change while
            // dragging.
            if (selectionDirty_) EmitBlock();
            break;
        case QEvent::Resize:
            if (watched == view_->viewport()) FitColumns();
            break;
        case QEvent::Paint:
            // A pending row height is placed on the next paint of the cells or of the row head.
            if (wantedRowHeight_ != 0 && (watched == view_->viewport() ||
                                          watched == view_->verticalHeader()->viewport()))
                PlaceRowHeight();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tv
