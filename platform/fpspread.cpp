#include "fpspread.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "codepage.h"
#include "error.h"

namespace tv {
namespace {

struct Designators {
    QByteArray am, pm;
};
const Designators& AmPm() {
    static const Designators d = [] {
        const QLocale loc = QLocale::system();
        QString am = loc.amText(), pm = loc.pmText();
        if (am.isEmpty()) am = "AM";
        if (pm.isEmpty()) pm = "PM";
        return Designators{am.toUtf8(), pm.toUtf8()};
    }();
    return d;
}

char* Put2(char* p, int v) {
    *p++ = static_cast<char>('0' + v / 10 % 10);
    *p++ = static_cast<char>('0' + v % 10);
    return p;
}

// The table text of a date-time as UTF-8 into buf (at least 64 bytes); returns its length.
int TimeTextBytes(DateTime t, char* buf) {
    const CivilTime c = ToCivil(t);
    char* p = buf;
    int y = c.year;
    if (y < 0) {
        *p++ = '-';
        y = -y;
    }
    p = Put2(p, y / 100);
    p = Put2(p, y % 100);
    *p++ = '-';
    p = Put2(p, c.month);
    *p++ = '-';
    p = Put2(p, c.day);
    *p++ = ' ';
    const QByteArray& d = c.hour < 12 ? AmPm().am : AmPm().pm;
    const size_t dn = std::min<size_t>(static_cast<size_t>(d.size()), 32);
    std::memcpy(p, d.constData(), dn);
    p += dn;
    *p++ = ' ';
    const int h12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
    if (h12 >= 10) *p++ = '1';
    *p++ = static_cast<char>('0' + h12 % 10);
    *p++ = ':';
    p = Put2(p, c.minute);
    *p++ = ':';
    p = Put2(p, c.second);
    return static_cast<int>(p - buf);
}

bool HasPrefix(std::string_view text, const QByteArray& prefix) {
    if (text.size() < static_cast<size_t>(prefix.size())) return false;
    for (int i = 0; i < prefix.size(); ++i) {
        char a = text[static_cast<size_t>(i)], b = prefix[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    return true;
}

bool Matches(std::string_view text, const QByteArray& wanted, int option) {
    if (option == 2) return HasPrefix(text, wanted);
    return text.size() == static_cast<size_t>(wanted.size()) && HasPrefix(text, wanted);
}

QString ColumnLetters(int col) {
    QString s;
    for (int c = col; c > 0; c = (c - 1) / 26) s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}

uint64_t CellKey(int col, int64_t row) {
    return (static_cast<uint64_t>(col) << 40) ^ static_cast<uint64_t>(row);
}

// Lets the grid see keys typed into a cell editor too.
class FilteringDelegate : public QStyledItemDelegate {
  public:
    FilteringDelegate(QObject* filter, QObject* parent) : QStyledItemDelegate(parent), f_(filter) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                          const QModelIndex& i) const override {
        QWidget* e = QStyledItemDelegate::createEditor(parent, o, i);
        if (e) e->installEventFilter(f_);
        return e;
    }

  private:
    QObject* f_;
};

}  // namespace

// Reads the columns it was given in place; holds their storage while it shows them.
class SpreadModel : public QAbstractTableModel {
  public:
    struct Source {
        std::shared_ptr<const TextStore> text;
        std::shared_ptr<const TimeStore> time;
        int64_t firstRow = 1;
        int64_t overrides = 0;  // cells of this column set by text
    };

    int64_t maxRows = 0;
    int maxCols = 0;
    bool readOnly = false;
    std::map<int, Source> sources;
    std::unordered_map<uint64_t, QString> cells;
    std::map<int, QString> colHeads;
    std::unordered_map<int64_t, QString> rowHeads;
    QString corner;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(std::min<int64_t>(maxRows, INT32_MAX));
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : maxCols;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        return CellText(index.column() + 1, index.row() + 1);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (o == Qt::Horizontal) {
            auto it = colHeads.find(section + 1);
            return it != colHeads.end() ? it->second : ColumnLetters(section + 1);
        }
        auto it = rowHeads.find(section + 1);
        return it != rowHeads.end() ? it->second : QString::number(section + 1);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (!readOnly) f |= Qt::ItemIsEditable;
        return index.isValid() ? f : Qt::NoItemFlags;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (readOnly || role != Qt::EditRole || !index.isValid()) return false;
        SetCell(index.column() + 1, index.row() + 1, value.toString());
        return true;
    }

    void SetCell(int col, int64_t row, const QString& text) {
        const auto [it, fresh] = cells.insert_or_assign(CellKey(col, row), text);
        if (fresh) ++sources[col].overrides;
        if (row <= maxRows && col <= maxCols) {
            const QModelIndex i = index(static_cast<int>(row - 1), col - 1);
            emit dataChanged(i, i);
        }
    }

    // Element of the column's source shown at this row, as bytes; false when none.
    bool SourceBytes(const Source& s, int64_t row, std::string_view& out, char* buf) const {
        const int64_t k = row - s.firstRow + 1;
        if (k < 1) return false;
        if (s.text) {
            if (k > s.text->Count()) return false;
            if (k > s.text->filled) {
                out = {};
                return true;
            }
            const uint32_t b = s.text->ends[static_cast<size_t>(k - 1)];
            const uint32_t e = s.text->ends[static_cast<size_t>(k)];
            out = std::string_view(s.text->buffer.data() + b, e - b);
            return true;
        }
        if (s.time) {
            if (k > static_cast<int64_t>(s.time->size())) return false;
            if (k > s.time->filled) {
                out = {};
                return true;
            }
            out = std::string_view(buf, static_cast<size_t>(TimeTextBytes(
                                            (*s.time)[static_cast<size_t>(k - 1)], buf)));
            return true;
        }
        return false;
    }

    QString CellText(int col, int64_t row) const {
        auto src = sources.find(col);
        if (src == sources.end()) return {};
        if (src->second.overrides > 0) {
            auto c = cells.find(CellKey(col, row));
            if (c != cells.end()) return c->second;
        }
        char buf[80];
        std::string_view bytes;
        if (!SourceBytes(src->second, row, bytes, buf)) return {};
        return src->second.time ? QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()))
                                : FromSystemBytes(bytes);
    }

    // A whole column from an array; cells set by text before give way to it.
    void Put(int col, Source s) {
        if (col < 1) Fail("Invalid property value");
        for (auto it = cells.begin(); it != cells.end();)
            it = (it->first >> 40) == static_cast<uint64_t>(col) ? cells.erase(it) : ++it;
        sources[col] = std::move(s);
        // Only this column's cells change: the view keeps its column widths and position.
        const int rows = rowCount({});
        if (rows > 0 && col <= columnCount({}))
            emit dataChanged(index(0, col - 1), index(rows - 1, col - 1));
    }

    void Reset() {
        beginResetModel();
        endResetModel();
    }
};

fpSpread::fpSpread(QWidget* parent) : QWidget(parent), model_(new SpreadModel) {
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
    row_ = 0;
    m.Reset();
    view_->clearSelection();
    view_->scrollToTop();
    view_->horizontalScrollBar()->setValue(0);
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

namespace {
// The widest date-time text: two-digit hours with both designators, so that neither half of
// the day is cut short.
int LongestDateTimeWidth(const QFontMetrics& fm) {
    int width = 0;
    for (int hour : {10, 22})
        width = std::max(
            width,
            fm.horizontalAdvance(fpSpread::DateTimeText(MakeDateTime(2000, 12, 28, hour, 58, 58))));
    return width;
}
}  // namespace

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
    view_->horizontalHeader()->resizeSection(col - 1, std::max(width, 140));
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

void fpSpread::SetClip(const QString& clip) {
    const QStringList lines = clip.split(QChar('\r'));
    for (int r = 0; r < lines.size(); ++r) {
        QString line = lines[r];
        if (r > 0 && line.startsWith('\n')) line.remove(0, 1);
        const QStringList fields = line.split(QChar('\t'));
        for (int c = 0; c < fields.size(); ++c) {
            // Heads are kept whatever the current size (they are often set before it);
            // data cells only inside it.
            if (r > 0 && c > 0 && (c > model_->maxCols || r > model_->maxRows)) continue;
            if (r == 0 && c == 0)
                model_->corner = fields[c];
            else if (r == 0)
                model_->colHeads[c] = fields[c];
            else if (c == 0)
                model_->rowHeads[r] = fields[c];
            else
                model_->SetCell(c, r, fields[c]);
        }
    }
    if (model_->maxCols > 0) emit model_->headerDataChanged(Qt::Horizontal, 0, model_->maxCols - 1);
    if (model_->maxRows > 0)
        emit model_->headerDataChanged(
            Qt::Vertical, 0, static_cast<int>(std::min<int64_t>(model_->maxRows, INT32_MAX)) - 1);
    FitColumns();  // the heads may have changed
}

QString fpSpread::GetText(int col, int64_t row) const {
    if (col < 0 || row < 0) return {};
    if (row == 0 && col == 0) return model_->corner;
    if (row == 0) {
        auto it = model_->colHeads.find(col);
        return it != model_->colHeads.end() ? it->second : ColumnLetters(col);
    }
    if (col == 0) {
        auto it = model_->rowHeads.find(row);
        return it != model_->rowHeads.end() ? it->second : QString::number(row);
    }
    return model_->CellText(col, row);
}

void fpSpread::SetText(int col, int64_t row, const QString& text) {
    if (col < 0 || row < 0) Fail("Invalid property value");
    if (row == 0 || col == 0) {
        SetClip(QString(row == 0 ? QString(col, '\t') : QString(row, '\r')) + text);
        return;
    }
    model_->SetCell(col, row, text);
}

int64_t fpSpread::SearchCol(int col, int64_t firstRow, int64_t lastRow, const QString& text,
                            int option) {
    firstRow = std::max<int64_t>(firstRow, 1);
    lastRow = std::min(lastRow, model_->maxRows);
    auto src = model_->sources.find(col);
    const bool hasSource = src != model_->sources.end();
    const bool isTime = hasSource && src->second.time;
    const QByteArray wanted = isTime ? text.toUtf8() : ToSystemBytes(text);
    const bool overrides = hasSource && src->second.overrides > 0;
    char buf[80];
    for (int64_t r = firstRow; r <= lastRow; ++r) {
        if (overrides) {
            auto c = model_->cells.find(CellKey(col, r));
            if (c != model_->cells.end()) {
                const QByteArray b = isTime ? c->second.toUtf8() : ToSystemBytes(c->second);
                if (Matches(std::string_view(b.constData(), static_cast<size_t>(b.size())), wanted,
                            option))
                    return r;
                continue;
            }
        }
        std::string_view bytes;
        if (!hasSource || !model_->SourceBytes(src->second, r, bytes, buf)) bytes = {};
        if (Matches(bytes, wanted, option)) return r;
    }
    return -1;
}

void fpSpread::SetRow(int64_t row) {
    row_ = row;
}
int64_t fpSpread::Row() const {
    return row_;
}

void fpSpread::SetAction(int action) {
    if (action != 1) return;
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

QString fpSpread::DateTimeText(DateTime t) {
    char buf[80];
    return QString::fromUtf8(buf, TimeTextBytes(t, buf));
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
    emit RowsSelected(left + 1, top + 1, right + 1, bottom + 1);
}

bool fpSpread::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(event);
            const QString t = ke->text();
            if (!t.isEmpty() && t[0].unicode() >= 8) {
                int16_t key = static_cast<int16_t>(t[0].unicode());
                emit KeyFilter(key);
                if (key == 0) return true;
            }
            break;
        }
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            if (selectionDirty_) EmitBlock();
            break;
        case QEvent::Resize:
            if (watched == view_->viewport()) FitColumns();
            break;
        case QEvent::Paint:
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
