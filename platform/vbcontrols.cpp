#include "vbcontrols.h"

#include <QMouseEvent>

namespace tv {

void VbLabel::SetForeColor(VbColor c) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ToQColor(c));
    setPalette(p);
}

void VbLabel::SetBackColor(VbColor c) {
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(c));
    setAutoFillBackground(true);
    setPalette(p);
}

void VbLabel::mousePressEvent(QMouseEvent* e) {
    QLabel::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) emit Click(index_);
}

}  // namespace tv
