/*
 * Scales a data window's controls in proportion to the window's outer size. SaveSizes records each
 * control's geometry, in twips, and its font size, and takes the reference size given at
 * construction as the design size. ResizeControls divides the window's current outer size by that
 * design size to get one x ratio and one y ratio, and applies them to every record. Neither method
 * throws: a failure is written to the log instead. ResizeControls needs a finished SaveSizes
 * first; without one it logs a division by zero and moves nothing.
 */
#include "layout.h"

#include <QComboBox>
#include <QPointer>
#include <cmath>

#include "error.h"
#include "log.h"

namespace tv {

// Pixels become twips at 15 each: for example, an outer frame 800 pixels wide is 12000 twips.
QSizeF OuterSizeTwips(const QWidget* window) {
    // An MDI child's outer size is its frame; a top-level window's too.
    const QWidget* outer =
        window->parentWidget() && window->parentWidget()->inherits("QMdiSubWindow")
            ? window->parentWidget()
            : window;
    const QSize s = outer->frameGeometry().size();
    return QSizeF(s.width() * kTwipsPerPixel, s.height() * kTwipsPerPixel);
}

void ProportionalLayout::SaveSizes(QWidget* window, const std::vector<QWidget*>& controls) {
    try {
        window_ = window;
        geometry_.clear();
        geometry_.reserve(controls.size());
        for (QWidget* c : controls) {
            // A null control stops the save after the entries before it were pushed, and before
            // the design size is set. A later ResizeControls then fails on a zero design size,
            // unless an earlier save set one.
            if (!c) Fail("Object variable not set");
            const QRect g = c->geometry();
            geometry_.push_back({c, g.x() * kTwipsPerPixel, g.y() * kTwipsPerPixel,
                                 g.width() * kTwipsPerPixel, g.height() * kTwipsPerPixel,
                                 static_cast<float>(c->font().pointSizeF())});
        }
        // The ratio is outer size over reference size. For example, with kGraphWidth 13995 twips
        // and a window 1866 pixels wide outer (27990 twips), rx is 2.0.
        designWidth_ = referenceWidth_;
        designHeight_ = referenceHeight_;
    } catch (const std::exception& e) {
        WriteLog(QString::fromUtf8(e.what()) + "frmObject(frmNo).SaveSizes_Err");
    }
}

void ProportionalLayout::ResizeControls() {
    float rx = 0, ry = 0;
    try {
        if (!window_) Fail("Object variable not set");
        // While the window or its MDI frame is minimized, the controls keep their last geometry
        // and are not scaled against the minimized frame.
        if (window_->isMinimized() ||
            (window_->parentWidget() && window_->parentWidget()->isMinimized()))
            return;
        if (designWidth_ == 0 || designHeight_ == 0) Fail("Division by zero");
        const QSizeF outer = OuterSizeTwips(window_);
        rx = static_cast<float>(outer.width()) / designWidth_;
        ry = static_cast<float>(outer.height()) / designHeight_;
        if (!std::isfinite(rx) || !std::isfinite(ry)) Fail("Overflow");
    } catch (const std::exception& e) {
        WriteLog(QString::fromUtf8(e.what()) + "frmObject(frmNo).ResizeControls_Err");
        return;
    }
    for (const Geometry& g : geometry_) {
        QWidget* c = g.control;
        // For example, with a recorded left of 1500 twips (100 px) and rx 2.0, lround(2 * 1500 /
        // 15) gives 200 px.
        const int left = static_cast<int>(std::lround(rx * g.left / kTwipsPerPixel));
        const int top = static_cast<int>(std::lround(ry * g.top / kTwipsPerPixel));
        const int width = static_cast<int>(std::lround(rx * g.width / kTwipsPerPixel));
        // A combo box keeps its own height; only its position and width scale.
        const int height = qobject_cast<QComboBox*>(c)
                               ? c->height()
                               : static_cast<int>(std::lround(ry * g.height / kTwipsPerPixel));
        c->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
        // Fonts scale by the vertical ratio only. A recorded size of 0 or below, which pointSizeF
        // gives for a font set in pixels, leaves the font untouched.
        if (g.fontSize > 0) {
            QFont f = c->font();
            const double size = ry * g.fontSize;
            if (size > 0) {
                f.setPointSizeF(size);
                c->setFont(f);
            }
        }
    }
}

}  // namespace tv
