/*
 * Draws VbLabel captions and handles its colours and clicks. Colours go through the palette, and a
 * left press emits Click with the label's index. Painting uses a font shrunk until the caption
 * fits the contents rectangle.
 */
#include "vbcontrols.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace tv {

void VbLabel::SetForeColor(VbColor c) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ToQColor(c));
    setPalette(p);
}

void VbLabel::SetBackColor(VbColor c) {
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(c));
    // Without auto-fill, the Window colour set below would not be painted behind the caption.
    setAutoFillBackground(true);
    setPalette(p);
}

void VbLabel::mousePressEvent(QMouseEvent* e) {
    QLabel::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) emit Click(index_);
}

QFont VbLabel::ShownFont() const {
    QFont f = font();
    if (text().isEmpty() || wordWrap() || !pixmap().isNull()) return f;
    const QRect room = contentsRect();
    // The loop runs at most 40 passes and never goes below 1 point. Each pass scales by the
    // tighter of the two ratios, capped at 0.95 so that every pass shrinks. For example, a
    // 12-point caption 200 wide in 150 of room becomes 9 points.
    for (int i = 0; i < 40 && f.pointSizeF() > 1; ++i) {
        const QFontMetricsF fm(f);
        const double w = fm.horizontalAdvance(text()), h = fm.height();
        if (w <= room.width() && h <= room.height()) break;
        const double scale = std::min(room.width() / std::max(w, 1.0), room.height() / h);
        f.setPointSizeF(std::max(1.0, f.pointSizeF() * std::min(0.95, scale)));
    }
    return f;
}

void VbLabel::paintEvent(QPaintEvent* e) {
    const QFont shown = ShownFont();
    // When the font is unchanged, QLabel paints as usual, with pixmaps and wrapping included.
    if (shown == font()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.setFont(shown);
    style()->drawItemText(&p, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), text(), foregroundRole());
}

}  // namespace tv
