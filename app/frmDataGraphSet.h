#pragma once
// The display settings: colours of the nine plots and of the three axes, and the scale of the
// first Y axis. Nothing leaves the dialog until Apply, which sets the settings in memory, the
// graph windows and the settings file.
#include <QDialog>
#include <QWidget>
#include <array>
#include <cstdint>

#include "commondialog.h"
#include "vbcontrols.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

class FieldCheck;

// A colour swatch: a filled rectangle with a border colour of its own.
class ColorShape : public QWidget {
  public:
    explicit ColorShape(QWidget* parent = nullptr);
    VbColor FillColor() const { return fill_; }
    void SetFillColor(VbColor c);
    VbColor BorderColor() const { return border_; }
    void SetBorderColor(VbColor c);

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    VbColor fill_ = 0xFFFFFF;
    VbColor border_ = 0;
};

class frmDataGraphSet : public QDialog {
    Q_OBJECT
  public:
    explicit frmDataGraphSet(QWidget* parent = nullptr);

    void Form_Load();
    void Command1_Click();  // apply
    void Command2_Click();  // cancel
    void Command4_Click();  // defaults
    void Command3_Click(int index);
    // Digits, "-", "." and Backspace pass; any other key is set to 0.
    void PVZoom_KeyPress(int index, int16_t& key);
    // The scale check when a scale field is left; false when the pair was refused (message
    // shown, the field reset, focus given back).
    bool PVZoom_LostFocus(int index);

    ColorShape* Shape(int index) const;      // 1..12
    QPushButton* Command3(int index) const;  // 1..12
    QLineEdit* PVZoom(int index) const;      // 0..1
    QLabel* Label1(int index) const;         // 0, 1, 2, 7..12, 14
    QLabel* Label3(int index) const;         // 0..2
    QWidget* Frame1() const;                 // plot column 2
    QWidget* Frame2() const;                 // plot column 3
    QPushButton* Command1() const { return command1_; }
    QPushButton* Command2() const { return command2_; }
    QPushButton* Command4() const { return command4_; }
    CommonDialog& dlgColor() { return dlgColor_; }

  private:
    void ApplyLanguage();
    void BuildControls();
    void ShowColumns();
    void ScaleMessage();
    bool ScaleInOrder() const;

    std::array<ColorShape*, 13> shape_{};
    std::array<QPushButton*, 13> command3_{};
    std::array<QLineEdit*, 2> pvZoom_{};
    std::array<QLabel*, 15> label1_{};
    std::array<QLabel*, 3> label3_{};
    QWidget* frame1_ = nullptr;
    QWidget* frame2_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command4_ = nullptr;
    CommonDialog dlgColor_;
    FieldCheck* check_ = nullptr;
};

// Shows the display settings modally.
void ShowDataGraphSet();

}  // namespace tv
