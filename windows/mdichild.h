#pragma once
// The MDI frame of a data window: kept when the user closes it (the window unloads instead),
// shown and made active on request. The frame is in the area only while it is shown: a hidden
// frame left there stays the area's current window, which the area activates again, maximised
// and shown, when the main window is activated.
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>

#include "design.h"

namespace tv {

// Hides the frame and takes it out of the area; the window keeps it for its next showing. The
// window that comes forward in place of a maximised one is maximised in its turn, as in any MDI
// frame: the area only does so while the maximised window is still shown.
inline void HideDataChild(QMdiSubWindow* sub) {
    if (!sub) return;
    QMdiArea* area = sub->mdiArea();
    const bool handOn =
        area && sub->isVisible() && sub->isMaximized() && area->activeSubWindow() == sub;
    sub->hide();
    if (!area) return;
    area->removeSubWindow(sub);
    QMdiSubWindow* next = handOn ? area->activeSubWindow() : nullptr;
    if (next && !next->isMaximized()) next->showMaximized();
}

// Keeps a restored frame inside its area: a design size larger than the area is cut to it,
// and the frame moved so that it lies wholly in the area, also when the area shrinks.
class FrameInArea : public QObject {
  public:
    FrameInArea(QMdiSubWindow* sub, QMdiArea* area)
        : QObject(sub), sub_(sub), room_(area->viewport()) {
        sub->installEventFilter(this);
        room_->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type t = e->type();
        if ((watched == sub_ && (t == QEvent::Resize || t == QEvent::Move || t == QEvent::Show ||
                                 t == QEvent::WindowStateChange)) ||
            (watched == room_ && t == QEvent::Resize))
            Fit();
        return false;
    }

  private:
    void Fit() {
        // The area is asked nothing itself: its viewport's events still come while the area is
        // being destroyed, when it is no area any more.
        if (!room_ || sub_->parentWidget() != room_ || !sub_->isVisible() ||
            (sub_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
            return;
        const QSize room = room_->size();
        if (room.isEmpty()) return;
        QRect g = sub_->geometry();
        g.setSize(g.size().boundedTo(room));
        g.moveLeft(std::clamp(g.left(), 0, room.width() - g.width()));
        g.moveTop(std::clamp(g.top(), 0, room.height() - g.height()));
        if (g != sub_->geometry()) sub_->setGeometry(g);
    }

    QMdiSubWindow* sub_;
    QPointer<QWidget> room_;  // the area's viewport, whose size is the room
};

// A hidden child frame of the given outer size for the window, whose close the window's own
// event filter receives. Without an area there is no frame.
inline QMdiSubWindow* AddDataChild(QMdiArea* area, QWidget* window, QSize outer) {
    if (!area) return nullptr;
    QMdiSubWindow* sub = area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->installEventFilter(window);
    // A frame added hidden gets the area's minimal size, which a restore from maximised would
    // return to: it starts at its design size instead.
    sub->resize(outer);
    new FrameInArea(sub, area);
    HideDataChild(sub);
    return sub;
}

// Shows the frame in the area and makes it the active child; false when the window has no
// frame.
inline bool ShowDataChild(QMdiArea* area, QMdiSubWindow* sub) {
    if (!sub) return false;
    if (sub->mdiArea() != area) {
        const bool maximized = sub->isMaximized();
        area->addSubWindow(sub);
        // Taken in while another child is maximised, the frame gets the main window's caption
        // for its own, and then ignores the window's captions as not its own: it takes the
        // window's caption again.
        if (const QWidget* w = sub->widget()) sub->setWindowTitle(w->windowTitle());
        // Out of the area the frame missed the area's resizes: it is maximised anew, to the
        // area's size, and the window lays its controls out for that size.
        if (maximized) {
            sub->setWindowState(sub->windowState() & ~Qt::WindowMaximized);
            sub->showMaximized();
        }
    }
    sub->show();
    area->setActiveSubWindow(sub);
    return true;
}

// A load starts from the window's design, which is kept before its first load.
inline void StartFromDesign(QWidget* window, WindowDesign& design) {
    if (design.Kept())
        design.Restore();
    else
        design.Keep(window);
}

inline bool IsFrameClose(const QObject* watched, const QEvent* e, const QMdiSubWindow* sub) {
    return sub && watched == sub && e->type() == QEvent::Close;
}

}  // namespace tv
