#pragma once
// What the shared services need of the windows: the named controls of a graph window, a table
// window and the main window. The window classes provide these faces; the services reach
// them through frmObject(n), frmDigital(n) and MainForm() and never include a window header.
#include <QString>

#include "vbcontrols.h"

class QWidget;
class QPushButton;
class QFrame;
class QAction;

namespace tv {

class CWGraph;
class CWSlide;
class fpSpread;

class GraphWindowFace {
  public:
    virtual ~GraphWindowFace() = default;

    // The window itself and its life cycle: "loaded" windows exist with their controls set up;
    // touching a control of an unloaded window loads it again, hidden.
    virtual QWidget* Window() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Load() = 0;
    virtual void Unload() = 0;
    virtual void Show() = 0;
    virtual QString ClassName() const = 0;  // "frmDataGraph_1", "frmDataGraph_2", ...
    virtual int Number() const = 0;

    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // 0 = default pointer, 11 = hourglass.
    virtual void SetMousePointer(int pointer) = 0;

    CWGraph* CWGraph1 = nullptr;
    CWSlide* CWSlide7 = nullptr;
    QWidget* Frame1 = nullptr;  // busy panel
    VbLabel* Label6 = nullptr;  // its text
    QWidget* Show_Legend = nullptr;
    QWidget* Show_Legend_1 = nullptr;
    QWidget* Show_Legend_2 = nullptr;
    QWidget* Show_Legend_3 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    fpSpread* fpSpread1 = nullptr;  // range result grid
    QWidget* PicPrint = nullptr;
    ControlArray<VbLabel> Label3;  // 0..5 view-state codes
    ControlArray<VbLabel> Label;   // 0..11 legend title and items
    ControlArray<VbLabel> Label1;  // 2..3 range labels
    ControlArray<VbLabel> Label4;  // 0..2 information lines
    ControlArray<VbLabel> Image1;  // 1..11 legend icons
};

class TableWindowFace {
  public:
    virtual ~TableWindowFace() = default;
    virtual QWidget* Window() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Load() = 0;
    virtual void Unload() = 0;
    virtual void Show() = 0;
    virtual QString ClassName() const = 0;  // begins with "frmDataDig"
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void SetFrame1Caption(const QString& caption) = 0;

    fpSpread* fpSpread1 = nullptr;  // data grid
    fpSpread* fpSpread2 = nullptr;  // result grid
};

// A menu item or tool button as the commands switch it. An item whose command is not part of
// this build stays disabled whatever is asked of it, rather than doing something false.
class MenuItem {
  public:
    MenuItem(QAction* action, bool built) : action_(action), built_(built) {}
    void SetEnabled(bool on);
    bool Enabled() const;
    void SetChecked(bool on);
    bool Checked() const;
    void SetCaption(const QString& caption);
    QString Caption() const;
    QAction* Action() const { return action_; }
    bool Built() const { return built_; }
    void SetBuilt(bool built) { built_ = built; }

  private:
    QAction* action_;
    bool built_;
};

// The main window as the shared routines and data windows reach it: menu items by name,
// tool buttons by number, the status bar's panel 1 (the merge-window flag), the window menu.
class MainWindowFace {
  public:
    virtual ~MainWindowFace() = default;
    virtual QWidget* Window() = 0;
    // The menu item of that name (M_File, MF_Open, MT_AbsTime, ...); fails for an unknown name.
    virtual MenuItem& Menu(const QString& name) = 0;
    virtual MenuItem& ToolButton(int index) = 0;  // 1..15
    virtual QString StatusPanel1() const = 0;
    virtual void SetStatusPanel1(const QString& text) = 0;
    virtual bool IsMaximized() const = 0;
    virtual void MW_Dis_Click(int index) = 0;
    // True while a menu command or tool button's command runs.
    virtual bool CommandRunning() const { return false; }
};

}  // namespace tv
