/*
 * Records a window and the widgets under it so that they can be put back later. Keep walks the
 * children recursively into a list of Control records, each with a guarded widget pointer, and
 * Restore replays that list in the same order. Restore does nothing until Keep has run. Widgets
 * destroyed since Keep are skipped because their QPointer has turned null. A DesignedControl
 * records and returns its own state, and its children are not walked.
 */
#include "design.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

namespace tv {

WindowDesign::Looks WindowDesign::LooksOf(QWidget* w) {
    Looks l;
    l.widget = w;
    // Palette, font and cursor are copied only when set on the widget itself; otherwise PutLooks
    // clears them so the widget inherits again.
    l.ownPalette = w->testAttribute(Qt::WA_SetPalette);
    l.ownFont = w->testAttribute(Qt::WA_SetFont);
    l.ownCursor = w->testAttribute(Qt::WA_SetCursor);
    l.autoFill = w->autoFillBackground();
    if (l.ownPalette) l.palette = w->palette();
    if (l.ownFont) l.font = w->font();
    if (l.ownCursor) l.cursor = w->cursor();
    l.toolTip = w->toolTip();
    return l;
}

void WindowDesign::PutLooks(const Looks& l) {
    QWidget* w = l.widget;
    if (!w) return;
    // An empty palette or font inherits the parent's again.
    w->setPalette(l.ownPalette ? l.palette : QPalette());
    w->setAutoFillBackground(l.autoFill);
    w->setFont(l.ownFont ? l.font : QFont());
    if (l.ownCursor)
        w->setCursor(l.cursor);
    else
        w->unsetCursor();
    w->setToolTip(l.toolTip);
}

void WindowDesign::Keep(QWidget* window) {
    window_ = window;
    caption_ = window->windowTitle();
    windowLooks_ = LooksOf(window);
    controls_.clear();
    KeepChildren(window);
}

void WindowDesign::KeepChildren(QWidget* parent) {
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Separate top-level windows among the children are not part of this window's design.
        if (!w || w->isWindow()) continue;
        Control c;
        c.looks = LooksOf(w);
        c.geometry = w->geometry();
        c.hidden = w->isHidden();
        // This tests WA_Disabled rather than isEnabled(): a widget that is disabled only through
        // its parent records false, so restoring it does not disable it on its own.
        c.disabled = w->testAttribute(Qt::WA_Disabled);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            c.picture = label->pixmap();
            c.text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            c.text = button->text();
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            c.text = group->title();
        }
        c.own = dynamic_cast<DesignedControl*>(w);
        if (c.own) c.own->KeepDesign();
        controls_.push_back(std::move(c));
        // back() is used because c has been moved. The walk stops at a designed control, whose
        // inner widgets its own ReturnToDesign covers.
        if (!controls_.back().own) KeepChildren(w);
    }
}

void WindowDesign::Restore() {
    if (!window_) return;
    window_->setWindowTitle(caption_);
    PutLooks(windowLooks_);
    for (const Control& c : controls_) {
        QWidget* w = c.looks.widget;
        if (!w) continue;
        PutLooks(c.looks);
        w->setGeometry(c.geometry);
        w->setEnabled(!c.disabled);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Set directly, so no caption-change event is raised: a fresh control has none.
            if (!c.picture.isNull())
                label->setPixmap(c.picture);
            else
                label->setText(c.text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->setText(c.text);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            group->setTitle(c.text);
        }
        if (c.own) c.own->ReturnToDesign();
        // Visibility comes last, after the control's own state is returned.
        w->setHidden(c.hidden);
    }
}

}  // namespace tv
