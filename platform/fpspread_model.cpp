/*
 * Serves a grid's cells to a Qt view from column sources read in place, with single cells set by
 * text kept on top of them. Qt's rows and columns count from 0 while the model counts from 1,
 * leaving row 0 and column 0 for the heads, so each entry point adds one. CellText looks up a set
 * cell first and falls back to SourceBytes, which finds the element of a text or date-time store
 * for a row. SetCell and Put keep the per-column count of set cells that lets CellText skip that
 * lookup.
 */
#include "codepage.h"
#include "error.h"
#include "fpspread_parts.h"

namespace tv {

QVariant SpreadModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return CellText(index.column() + 1, index.row() + 1);
}

QVariant SpreadModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal) {
        auto it = colHeads.find(section + 1);
        return it != colHeads.end() ? it->second : ColumnLetters(section + 1);
    }
    auto it = rowHeads.find(section + 1);
    return it != rowHeads.end() ? it->second : QString::number(section + 1);
}

Qt::ItemFlags SpreadModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!readOnly) f |= Qt::ItemIsEditable;
    return index.isValid() ? f : Qt::NoItemFlags;
}

bool SpreadModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (readOnly || role != Qt::EditRole || !index.isValid()) return false;
    SetCell(index.column() + 1, index.row() + 1, value.toString());
    return true;
}

// insert_or_assign reports a new key only once per cell, so overrides counts distinct cells, not
// writes; sources[col] makes an empty Source when the column had none. Cells outside the current
// size are kept but no view is told of them.
void SpreadModel::SetCell(int col, int64_t row, const QString& text) {
    const auto [it, fresh] = cells.insert_or_assign(CellKey(col, row), text);
    if (fresh) ++sources[col].overrides;
    if (row <= maxRows && col <= maxCols) {
        const QModelIndex i = index(static_cast<int>(row - 1), col - 1);
        emit dataChanged(i, i);
    }
}

bool SpreadModel::SourceBytes(const Source& s, int64_t row, std::string_view& out,
                              char* buf) const {
    // The store's first element sits at firstRow: with firstRow 3, row 5 gives k 3 and element 2.
    const int64_t k = row - s.firstRow + 1;
    if (k < 1) return false;
    if (s.text) {
        if (k > s.text->Count()) return false;
        // Rows past what has been filled but inside the store's size show as empty text rather
        // than none.
        if (k > s.text->filled) {
            out = {};
            return true;
        }
        // ends holds one more entry than elements, so element k-1 runs from ends[k-1] to ends[k].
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
        out = std::string_view(
            buf, static_cast<size_t>(TimeTextBytes((*s.time)[static_cast<size_t>(k - 1)], buf)));
        return true;
    }
    return false;
}

QString SpreadModel::CellText(int col, int64_t row) const {
    auto src = sources.find(col);
    if (src == sources.end()) return {};
    // The map is searched only for columns that have set cells.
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

void SpreadModel::Put(int col, Source s) {
    if (col < 1) Fail("Invalid property value");
    // Keys hold the column above bit 40, so this drops every set cell of the column before the
    // array replaces it.
    for (auto it = cells.begin(); it != cells.end();)
        it = (it->first >> 40) == static_cast<uint64_t>(col) ? cells.erase(it) : ++it;
    sources[col] = std::move(s);
    // Only this column's cells change: the view keeps its column widths and position.
    const int rows = rowCount({});
    if (rows > 0 && col <= columnCount({}))
        emit dataChanged(index(0, col - 1), index(rows - 1, col - 1));
}

}  // namespace tv
