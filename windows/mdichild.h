#pragma once
// The MDI frame of a data window: created hidden, kept when the user closes it (the window
// unloads instead), shown and made active on request.
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace tv {

// Adds the window to the area as a hidden child frame of the given outer size, whose close the
// window's own event filter receives. Without an area there is no frame.
inline QMdiSubWindow* AddDataChild(QMdiArea* area, QWidget* window, QSize outer) {
    if (!area) return nullptr;
    QMdiSubWindow* sub = area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->installEventFilter(window);
    sub->hide();
    // A frame added hidden gets the area's minimal size, which a restore from maximised would
    // return to: it starts at its design size instead.
    sub->resize(outer);
    return sub;
}

// Shows the frame and makes it the active child; false when the window has no frame.
inline bool ShowDataChild(QMdiArea* area, QMdiSubWindow* sub) {
    if (!sub) return false;
    sub->show();
    area->setActiveSubWindow(sub);
    return true;
}

inline bool IsFrameClose(const QObject* watched, const QEvent* e, const QMdiSubWindow* sub) {
    return sub && watched == sub && e->type() == QEvent::Close;
}

}  // namespace tv
