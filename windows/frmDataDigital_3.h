#pragma once
// The merge table, the table window of window set 3: one grid per channel file of the merge
// window, side by side, each with the file's path above it. It holds nothing but what the
// combine writes into its grids.
#include <QWidget>

#include "design.h"
#include "faces.h"
#include "layout.h"

class QMdiArea;
class QMdiSubWindow;

namespace tv {

class frmDataDigital_3 : public QWidget, public TableWindowFace {
    Q_OBJECT
  public:
    explicit frmDataDigital_3(QMdiArea* area);

    // TableWindowFace. Its one data grid is the grid of channel file 1; there is no result grid.
    QWidget* Window() override { return this; }
    bool IsLoaded() const override { return loaded_; }
    void Load() override;
    void Unload() override;
    void Show() override;
    QString ClassName() const override { return "frmDataDigital_3"; }
    QString Caption() const override { return windowTitle(); }
    void SetCaption(const QString& caption) override { setWindowTitle(caption); }
    void SetFrame1Caption(const QString&) override {}

    QMdiSubWindow* SubWindow() const { return sub_; }

    void Form_Load();
    void Form_Activate();
    void Form_QueryUnload();
    void Form_Resize();
    void fpSpread1_KeyFilter(int index, int16_t& key) { key = 0; }
    void fpSpread1_NoOpEvent(int index) {}

    // The grids of channel files 1 to 3 (0..2) and the paths above them.
    ControlArray<fpSpread> fpSpread1;
    ControlArray<VbLabel> Label1;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void EmptyGrids();

    QMdiArea* area_;
    QMdiSubWindow* sub_ = nullptr;
    bool loaded_ = false;
    WindowDesign design_;
    std::vector<QWidget*> controls_;
    ProportionalLayout layout_{ProportionalLayout::kGraphWidth, ProportionalLayout::kGraphHeight};
};

}  // namespace tv
