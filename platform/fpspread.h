#pragma once
// The grid control: a head row above data rows 1..MaxRows, a head column left of data columns
// 1..MaxCols. Whole columns are shown in place from the set's columns (nothing is copied per
// cell); single cells set by text are kept apart and win over a column's element.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "column.h"
#include "design.h"

class QTableView;

namespace tv {

class SpreadModel;

class fpSpread : public QWidget, public DesignedControl {
    Q_OBJECT
  public:
    explicit fpSpread(QWidget* parent = nullptr);
    ~fpSpread() override;

    void SetMaxRows(int64_t n);
    int64_t MaxRows() const;
    void SetMaxCols(int n);
    int MaxCols() const;

    // Element k of the column fills row firstRow + k - 1 of column col; text elements show as
    // they stand, date-times as DateTimeText.
    void SetArray(int col, int64_t firstRow, const TextColumn& column);
    void SetArray(int col, int64_t firstRow, const TimeColumn& column);

    // Tab-separated fields fill successive columns and CR-separated lines successive rows,
    // starting at the corner cell where the head row meets the head column.
    void SetClip(const QString& clip);
    // Column 0 is the head column, row 0 the head row.
    QString GetText(int col, int64_t row) const;
    void SetText(int col, int64_t row, const QString& text);

    // Option 2: the first row of firstRow..lastRow whose text begins with the text; -1 when
    // there is none. Any other option asks for the whole text.
    int64_t SearchCol(int col, int64_t firstRow, int64_t lastRow, const QString& text, int option);

    // Row, then Action 1: that row becomes the active row and is scrolled into view.
    void SetRow(int64_t row);
    int64_t Row() const;
    void SetAction(int action);
    void SetReadOnly(bool on);
    bool ReadOnly() const;

    // Column widths and row heights that follow the grid's font, as a window scaling its
    // controls gives it: a date-time column as wide as its longest text, every other column as
    // wide as its head or a number, and the width left over shared among those.
    void SetColumnsFollowFont(bool on);
    // The height of every row, with a height the last fit asked for put in place first.
    int RowHeight();

    // The table text of a date-time: "yyyy-MM-dd", blank, the regional AM/PM designator,
    // blank, the 12-hour hour without leading zero, ":mm:ss".
    static QString DateTimeText(DateTime t);

    QTableView* View() const { return view_; }

    // DesignedControl: size, heads, cells, columns shown, read-only switch and column widths;
    // the selection and the scroll position start at the top.
    void KeepDesign() override;
    void ReturnToDesign() override;

  signals:
    void RowsSelected(int col, int64_t row, int col2, int64_t row2);
    void KeyFilter(int16_t& key);
    void NoOpEvent();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void EmitBlock();
    void FitColumns();
    void SetRowHeight(int height);
    void PlaceRowHeight();
    bool followFont_ = false;
    int wantedRowHeight_ = 0;  // a row height not yet put in place, or 0
    bool rowHeightPosted_ = false;
    QTableView* view_ = nullptr;
    SpreadModel* model_ = nullptr;
    int64_t row_ = 0;
    bool selectionDirty_ = false;
    struct Design;
    std::unique_ptr<Design> design_;
};

}  // namespace tv
