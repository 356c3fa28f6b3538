#include "windowsystem.h"

#include <dlfcn.h>

#include <QGuiApplication>
#include <QWidget>

#if __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#define TV_HAVE_X11_INTERFACE 1
#endif

namespace tv {

namespace {
std::function<void()>& Owed() {
    static std::function<void()> owed;
    return owed;
}
}  // namespace

void KeepFocusInWindow(QWidget* part, QWidget* window) {
    if (!part || !window) return;
    // The top-level window's own focus widget, not the application's: while a menu holds the
    // keyboard there is none, and the toolkit moves the focus on only when the window is
    // activated again, to the next control of the whole frame after the hidden one.
    QWidget* focus = part->window()->focusWidget();
    if (focus && (focus == part || part->isAncestorOf(focus)))
        window->setFocus(Qt::OtherFocusReason);
}

void OweRepaint(std::function<void()> repaint) {
    Owed() = std::move(repaint);
}

void PayRepaint() {
    std::function<void()> repaint;
    repaint.swap(Owed());
    if (repaint) repaint();
}

void SendWindowRequests() {
#if defined(TV_HAVE_X11_INTERFACE) && QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    // The X library is already loaded with the platform plugin; it is looked up there, so
    // the program does not link it for this alone.
    using Flush = int (*)(xcb_connection_t*);
    static const auto flush = reinterpret_cast<Flush>(dlsym(RTLD_DEFAULT, "xcb_flush"));
    if (flush) flush(x11->connection());
#endif
}

}  // namespace tv
