#pragma once
// The time search: goes to a date and time of the current set's file. In a graph window it
// sets the time axis to a span from a start to an end minute; in a table window it makes the
// row of the start minute the active row.
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "datetime.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

namespace tv {

class FieldCheck;

class frmDataFind : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { None, Graph, Table };

    explicit frmDataFind(QWidget* parent = nullptr);

    void Form_Load();
    // Digits and Backspace pass; any other typed character is set to 0 (discarded).
    void Text1_KeyPress(int index, int16_t& keyAscii);
    // The check of a field it has left; false when the field was refused (message shown,
    // field emptied, focus given back).
    bool Text1_LostFocus(int index);
    void Command2_Click();  // search
    void Command1_Click();  // cancel

    Mode FindMode() const { return mode_; }
    QLineEdit* Text1(int index) const;  // 0..9
    QLabel* DataTime(int index) const;  // 0..2
    QLabel* Label1(int index) const;    // 0..4
    QLabel* Label5(int index) const;    // 0..1
    QFrame* Frame1() const { return frame1_; }
    QPushButton* Command1() const { return command1_; }
    QPushButton* Command2() const { return command2_; }

  private:
    void ApplyLanguage();
    void BuildControls();
    static Mode ModeOfActiveWindow();
    void SearchGraph();
    void SearchTable();

    Mode mode_ = Mode::None;
    int n_ = 1;
    QString DateSep;
    QString StartTime, EndTime;

    std::array<QLineEdit*, 10> text1_{};
    std::array<QLabel*, 3> dataTime_{};
    std::array<QLabel*, 5> label1_{};
    std::array<QLabel*, 2> label5_{};
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QFrame* frame1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    FieldCheck* check_ = nullptr;
};

// Shows the time search modally for the current set.
void ShowDataFind();

// The date-time of a search text "year<sep>month<sep>day hour:minute"; none when the text is
// no valid date-time (month 00, day 31 of a shorter month, hour 24, an empty part).
std::optional<DateTime> SearchTextTime(const QString& text, QChar sep);
// The date-time of a table time cell ("yyyy-mm-dd", the regional morning or afternoon
// designator, the 12-hour clock); fails with "Type mismatch" when the text is none.
DateTime TableCellTime(const QString& text);

}  // namespace tv
