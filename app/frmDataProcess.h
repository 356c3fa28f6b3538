#pragma once
// The old-format dialog: a CSV data file of the old storage format lacks its model line; the
// user picks the model and the dialog writes that line in front of the file's lines.
#include <QDialog>
#include <QString>
#include <array>
#include <deque>

class QLabel;
class QPushButton;
class QRadioButton;

namespace tv {

class frmDataProcess : public QDialog {
    Q_OBJECT
  public:
    explicit frmDataProcess(QWidget* parent = nullptr);

    void Form_Load();
    void ApplyLanguage();
    void Option1_Click(int index);
    void Command1_Click();  // Cancel
    void Command2_Click();  // OK

    QString ChosenLine() const { return chosen_; }
    QRadioButton* Option1(int index) const;

    // Shows the dialog modally for the file of set frmNo; ProcessOK tells whether the file
    // was rewritten.
    static void ShowModal(QWidget* parent);

    // The test seam: while answers are scripted, ShowModal loads the dialog, clicks the
    // answer's option (none for -1) and then OK or Cancel, instead of waiting for the user.
    struct Answer {
        int option = -1;
        bool ok = true;
    };
    static void Script(std::deque<Answer> answers);
    static void StopScript();
    static int TimesShown();

  protected:
    // Closing the window any other way counts as Cancel.
    void reject() override;

  private:
    QString chosen_;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Image1 = nullptr;
    std::array<QRadioButton*, 6> options_{};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};

// Writes modelLine in front of the lines of the file, every line ending in CR LF and the
// lines' bytes unchanged. The new content goes to a temporary file in the same folder, which
// replaces the file only once it is complete: on any failure the file stays as it was, the
// result is false and error (when given) says why.
bool RewriteWithModelLine(const QString& path, const QString& modelLine, QString* error);

}  // namespace tv
