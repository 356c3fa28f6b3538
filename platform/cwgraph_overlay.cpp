// The cursors and the annotations, on a layer of their own above the plots.
#include <QFontMetrics>
#include <cmath>

#include "cwgraph_parts.h"

namespace tv {

// ---- cursors and annotations ---------------------------------------------------------------

const Series* CWGraphImpl::SnapSeries() const {
    for (const auto& s : series)
        if (s && s->n > 0) return s.get();
    return nullptr;
}

void CWCursor::Changed() {
    if (g_) g_->ScheduleRedraw(false);
}
void CWCursor::SetVisible(bool on) {
    visible_ = on;
    Changed();
}
void CWCursor::SetXPosition(double x) {
    x_ = x;
    Changed();
}
void CWCursor::SetPosition(double x, double y) {
    x_ = x;
    y_ = y;
    Changed();
}
void CWCursor::SetColor(VbColor c) {
    color_ = c;
    Changed();
}
double CWCursor::XPosition() const {
    const Series* s = snap_ && g_ ? g_->SnapSeries() : nullptr;
    if (!s) return x_;
    return static_cast<double>(s->x[NearestIndex(s->x, s->n, x_)]);
}
double CWCursor::YPosition() const {
    const Series* s = snap_ && g_ ? g_->SnapSeries() : nullptr;
    if (!s) return y_;
    const float v = s->y[NearestIndex(s->x, s->n, x_)];
    return std::isfinite(v) ? v : y_;
}
int64_t CWCursor::PointIndex() const {
    const Series* s = g_ ? g_->SnapSeries() : nullptr;
    if (!s) return 0;
    return s->RecordAt(NearestIndex(s->x, s->n, x_));
}

void CWAnnotation::Changed() {
    if (g_) g_->ScheduleRedraw(false);
}
void CWAnnotation::SetVisible(bool on) {
    visible_ = on;
    Changed();
}
void CWAnnotation::SetCaption(const QString& c) {
    caption_ = c;
    Changed();
}
void CWAnnotation::SetCaptionPosition(double x) {
    x_ = x;
    Changed();
}
void CWAnnotation::SetCaptionPosition(double x, double y) {
    x_ = x;
    y_ = y;
    Changed();
}
void CWAnnotation::SetCaptionColor(VbColor c) {
    color_ = c;
    Changed();
}

void CWGraphImpl::SyncOverlay() {
    for (size_t i = 0; i < cursors.size(); ++i) {
        const CWCursor& c = cursors[i];
        QCPItemLine* line = cursorLines[i];
        // Shadow cursors (4, 5) only carry a point index; they are never drawn.
        line->setVisible(c.visible_ && i < 3);
        const double x = c.XPosition();
        line->start->setCoords(x, 0);
        line->end->setCoords(x, 1);
        line->setPen(QPen(ToQColor(c.color_), 1));
    }
    // The cursors have a picture of their own, redrawn alone as they move, only while one of
    // them is shown: else their layer is drawn with the graph, and the memory of a picture
    // the size of the graph is not taken for nothing.
    bool shown = false;
    for (size_t i = 0; i < 3; ++i) shown = shown || cursors[i].visible_;
    for (const CWAnnotation& a : annotations) shown = shown || a.visible_;
    const QCPLayer::LayerMode mode = shown ? QCPLayer::lmBuffered : QCPLayer::lmLogical;
    if (overlay->mode() != mode) {
        overlay->setMode(mode);
        fullDirty = true;
    }
    const QRect area = plot->axisRect()->rect();
    for (size_t i = 0; i < annotations.size(); ++i) {
        const CWAnnotation& a = annotations[i];
        QCPItemText* t = texts[i];
        t->setVisible(a.visible_);
        t->setText(a.caption_);
        t->setColor(ToQColor(a.color_));
        t->position->setCoords(a.x_, a.y_);
        // The caption stands beside its cursor line, never across it, and turns to the other
        // side of the line or below its point where the plot area would cut it off.
        const QFontMetrics fm(t->font());
        const QMargins pad = t->padding();
        const int width = fm.horizontalAdvance(a.caption_) + pad.left() + pad.right();
        const int height = fm.height() + pad.top() + pad.bottom();
        const double px = plot->xAxis->coordToPixel(a.x_);
        const double py = plot->yAxis->coordToPixel(a.y_);
        const Qt::Alignment side =
            px + width > area.right() && px - width >= area.left() ? Qt::AlignRight : Qt::AlignLeft;
        const Qt::Alignment level = py - height < area.top() ? Qt::AlignTop : Qt::AlignBottom;
        t->setPositionAlignment(side | level);
    }
}

}  // namespace tv
