#pragma once
// What the shared services need of the windows: the named controls of a graph window, a table
// window and the main window. The window classes provide these faces; the services reach
// them through frmObject(n), frmDigital(n) and MainForm() and never include a window header.
#include <QString>

#include "vbcontrols.h"

class QWidget;
class QPushButton;
class QFrame;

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

}  // namespace tv
