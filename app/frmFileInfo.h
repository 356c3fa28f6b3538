#pragma once
// The file-information dialog: the file of the current set with its model and the span its
// graph shows, the five print items of the print page and the print comment.
#include <QDialog>
#include <QString>
#include <array>

#include "datetime.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

class frmFileInfo : public QDialog {
    Q_OBJECT
  public:
    explicit frmFileInfo(QWidget* parent = nullptr);

    void Form_Load();
    void Check1_Click(int index);
    void Command1_Click();  // OK
    void Command2_Click();  // Cancel

    QCheckBox* Check1(int index) const;  // 1..5
    QLabel* Label2(int index) const;     // 1..4
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    // Loads the dialog for set frmNo and waits until it is closed.
    static void ShowModal(QWidget* parent);

  private:
    void ApplyLanguage();
    int n_ = 1;
    std::array<QCheckBox*, 5> check_{};
    std::array<QLabel*, 4> label_{};
};

// A span end as the dialog shows it: "yyyy-mm-dd", the regional morning or afternoon
// designator, the 12-hour hour with two digits, ":mm:ss" and a closing blank.
QString SpanText(DateTime t);

void MF_FileInfo_Click(QWidget* parent);

}  // namespace tv
