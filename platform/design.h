#pragma once
// A window's design: what its controls were built with. Every load of a data window starts
// from it, as a window whose controls are built anew would, so nothing that a load, a command
// or the user set before the window was unloaded shows when it is shown again.
#include <QCursor>
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

namespace tv {

// A control with state of its own beyond what a plain widget holds (axes, plots, grid
// contents): it keeps that state when asked and returns to it, raising none of its events.
class DesignedControl {
  public:
    virtual ~DesignedControl() = default;
    virtual void KeepDesign() = 0;
    virtual void ReturnToDesign() = 0;
};

class WindowDesign {
  public:
    // Records the window's caption, colours and pointer and every control inside it: place,
    // font, colours, visibility, enabled state, text or picture, tool tip; a designed control
    // also keeps its own state, and its inner widgets are its own business.
    void Keep(QWidget* window);
    bool Kept() const { return window_ != nullptr; }
    // Puts all of it back. Controls made after Keep are left alone.
    void Restore();

  private:
    struct Looks {
        QPointer<QWidget> widget;
        bool ownPalette = false, ownFont = false, ownCursor = false, autoFill = false;
        QPalette palette;
        QFont font;
        QCursor cursor;
        QString toolTip;
    };
    struct Control {
        Looks looks;
        QRect geometry;
        bool hidden = false, disabled = false;
        QString text;  // label, button or group-box caption
        QPixmap picture;
        DesignedControl* own = nullptr;
    };
    static Looks LooksOf(QWidget* w);
    static void PutLooks(const Looks& l);
    void KeepChildren(QWidget* parent);

    QPointer<QWidget> window_;
    QString caption_;
    Looks windowLooks_;
    std::vector<Control> controls_;
};

}  // namespace tv
