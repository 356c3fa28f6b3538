#pragma once
// The graph window of window sets 1 and 2: trend graph, legend, value cursor, range tool,
// zoom stack and time scroller. One class serves both sets; they differ in their number.
#include <QWidget>
#include <memory>

#include "design.h"
#include "faces.h"
#include "layout.h"

class QMdiArea;
class QMdiSubWindow;
class QFrame;

namespace tv {

class frmDataGraph_1 : public QWidget, public GraphWindowFace {
    Q_OBJECT
  public:
    frmDataGraph_1(int number, QMdiArea* area);
    ~frmDataGraph_1() override;

    // GraphWindowFace
    QWidget* Window() override { return this; }
    bool IsLoaded() const override { return loaded_; }
    void Load() override;
    void Unload() override;
    void Show() override;
    QString ClassName() const override { return QString("frmDataGraph_%1").arg(k_); }
    int Number() const override { return k_; }
    QString Caption() const override { return windowTitle(); }
    void SetCaption(const QString& caption) override;
    void SetMousePointer(int pointer) override;

    QMdiSubWindow* SubWindow() const { return sub_; }
    ProportionalLayout& Layout() { return layout_; }

    // Handlers. The life-cycle ones are virtual so the channel-merge window, which shares the
    // legend, zoom and scroller handlers, brings its own.
    virtual void Form_Load();
    virtual void Form_Activate();
    virtual void Form_Resize();
    virtual void Form_Unload();
    void Command1_Click();
    void Label3_Change(int index);
    void fpSpread1_KeyFilter(int16_t& key);
    // Legend, cursors, range, zoom and scroller.
    void Image1_Click(int index);
    void Label_Click(int index);
    void Command2_Click();
    void CWGraph1_CursorMoved(int cursorIndex, double x, double y, bool tracking);
    void CWGraph1_KeyPressed(int16_t& keyCode);
    void CWGraph1_ZoomFinished();
    void CWSlide7_ValueChanged(int pointerIndex, double value);

    // The frame, legend-title and scroller colours and the style (dark for a non-zero time-axis
    // colour, else bright) from the settings in memory, as the load sets them up.
    void ApplyStyleSettings();
    // A tool that is on takes the tool colour of the window's style, as switching it on does.
    void ColorToolsOn();
    // The window's back colour (&HBBGGRR).
    void SetBackColor(VbColor c);
    // The controls in the order the proportional layout walks them.
    std::vector<QWidget*> Controls() const;

    // Set while the program itself moves the scroller, so its change handler can tell a
    // program-made change from the user's.
    bool slideByProgram = false;

  protected:
    // The controls in the order the proportional layout walks them; a derived window appends
    // its own before its load.
    std::vector<QWidget*> controls_;

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void BuildControls();
    // The legend's values and annotation 1 for the record the value cursor stands on.
    void ReadOutValueCursor(double y);
    void ApplyStyleColors(bool dark);

    int k_;
    QMdiArea* area_;
    QMdiSubWindow* sub_ = nullptr;
    bool loaded_ = false;
    bool inLoad_ = false;
    bool inUnload_ = false;
    ProportionalLayout layout_{ProportionalLayout::kGraphWidth, ProportionalLayout::kGraphHeight};
    WindowDesign design_;
    QWidget* Frame5 = nullptr;
};

}  // namespace tv
