#pragma once
// The table window of window sets 1 and 2: every record of the set as one grid row, and the
// result frame for block statistics. It keeps no data of its own; each load rebuilds it.
#include <QWidget>

#include "design.h"
#include "faces.h"
#include "layout.h"

class QMdiArea;
class QMdiSubWindow;
class QGroupBox;

namespace tv {

class frmDataDigital_1 : public QWidget, public TableWindowFace {
    Q_OBJECT
  public:
    frmDataDigital_1(int number, QMdiArea* area);

    // TableWindowFace
    QWidget* Window() override { return this; }
    bool IsLoaded() const override { return loaded_; }
    void Load() override;
    void Unload() override;
    void Show() override;
    QString ClassName() const override { return QString("frmDataDigital_%1").arg(k_); }
    QString Caption() const override { return windowTitle(); }
    void SetCaption(const QString& caption) override { setWindowTitle(caption); }
    void SetFrame1Caption(const QString& caption) override;

    QMdiSubWindow* SubWindow() const { return sub_; }
    QGroupBox* Frame1() const { return frame1_; }

    void Form_Load();
    void Form_Activate();
    void Form_QueryUnload();
    void Form_Resize();
    void fpSpread1_KeyFilter(int16_t& key) { key = 0; }
    void fpSpread2_KeyFilter(int16_t& key) { key = 0; }
    void fpSpread1_NoOpEvent() {}
    void fpSpread1_RowsSelected(int col, int64_t row, int col2, int64_t row2);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void ShowDigitalData();

    int k_;
    QMdiArea* area_;
    QMdiSubWindow* sub_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    bool loaded_ = false;
    WindowDesign design_;
    ProportionalLayout layout_{ProportionalLayout::kTableWidth, ProportionalLayout::kTableHeight};
};

}  // namespace tv
