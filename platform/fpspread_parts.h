#pragma once
// The parts of the grid control that its files share: the model behind the view, the keys of
// single cells and the table texts of heads and date-times. Used only inside platform/.
#include <QAbstractTableModel>
#include <QByteArray>
#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "column.h"

namespace tv {

// The head of a data column that was given none: A..Z, AA, AB, ...
QString ColumnLetters(int col);

// The table text of a date-time as UTF-8 into buf (at least 64 bytes); returns its length.
int TimeTextBytes(DateTime t, char* buf);

// The widest date-time text: two-digit hours with both designators, so that neither half of
// the day is cut short.
int LongestDateTimeWidth(const QFontMetrics& fm);

inline uint64_t CellKey(int col, int64_t row) {
    return (static_cast<uint64_t>(col) << 40) ^ static_cast<uint64_t>(row);
}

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
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void SetCell(int col, int64_t row, const QString& text);
    // Element of the column's source shown at this row, as bytes; false when none.
    bool SourceBytes(const Source& s, int64_t row, std::string_view& out, char* buf) const;
    QString CellText(int col, int64_t row) const;
    // A whole column from an array; cells set by text before give way to it.
    void Put(int col, Source s);

    void Reset() {
        beginResetModel();
        endResetModel();
    }
};

}  // namespace tv
