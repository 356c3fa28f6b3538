// The drawing of the plots: each graph's envelope of the visible range, and the plots of one
// graph painted together in strips on every core, wide pens laid down column by column.
#include <QPaintDevice>
#include <algorithm>
#include <cmath>

#include "cwgraph_parts.h"
#include "workers.h"

namespace tv {

void EnvelopeGraph::Refresh() {
    if (!series || series->n == 0) {
        if (!data()->isEmpty()) data()->clear();
        points_.clear();
        cachedPixels_ = -1;
        return;
    }
    const QCPRange r = keyAxis()->range();
    const int pixels = std::max(1, keyAxis()->axisRect()->width());
    if (pixels == cachedPixels_ && r == cachedRange_ && series.get() == cachedSeries_) return;
    const Series& s = *series;
    EnvelopePoints(s.x, s.y, s.n, s.pyramid, r.lower, r.upper, pixels, points_);
    QVector<QCPGraphData> v(static_cast<int>(points_.size()));
    for (size_t i = 0; i < points_.size(); ++i)
        v[static_cast<int>(i)] = {points_[i].x, points_[i].y};
    data()->set(v, true);
    cachedPixels_ = pixels;
    cachedRange_ = r;
    cachedSeries_ = series.get();
}

void EnvelopeGraph::draw(QCPPainter* painter) {
    Refresh();
    drawnPoints = series ? static_cast<int64_t>(series->n) : 0;
    std::vector<EnvelopeGraph*> together;
    if (!Together(painter, together)) {
        PrepareWide();
        DrawLine(painter, QRect());
        return;
    }
    // The first of them draws them all; the others are in its picture already.
    if (together.front() == this) DrawTogether(painter, together);
}

// The plots of this graph that its layer draws, in the layer's order, when they can be
// drawn together with this painter: on the screen's raster picture, with nothing else of
// the layer drawn between them, all clipped alike. False to draw each on its own.
bool EnvelopeGraph::Together(QCPPainter* painter, std::vector<EnvelopeGraph*>& out) const {
    if (!batch_ || !layer() || painter->modes().testFlag(QCPPainter::pmVectorized) ||
        painter->modes().testFlag(QCPPainter::pmNoCaching))
        return false;
    const QPaintDevice* device = painter->device();
    if (!device ||
        (device->devType() != QInternal::Image && device->devType() != QInternal::Pixmap))
        return false;
    if (!painter->transform().isIdentity()) return false;
    for (QCPLayerable* child : layer()->children()) {
        // A layout on the layer only places the elements, and a plot without points
        // draws nothing.
        if (!child->realVisibility() || qobject_cast<QCPLayout*>(child)) continue;
        auto* g = dynamic_cast<EnvelopeGraph*>(child);
        if (g && g->data()->isEmpty() && (!g->series || g->series->n == 0)) continue;
        if (!g || g->batch_ != batch_ || g->clipRect() != clipRect()) return false;
        out.push_back(g);
    }
    return out.size() > 1;
}

void EnvelopeGraph::DrawTogether(QCPPainter* painter, const std::vector<EnvelopeGraph*>& graphs) {
    // Their points first, each plot's on a thread of its own: each holds only its own.
    WorkerPool::Get().ForAll(graphs.size(), [&graphs](size_t i) {
        graphs[i]->Refresh();
        graphs[i]->PrepareWide();
    });
    // The area the layer clips each plot to, as it draws them one by one.
    const QRect area = clipRect().translated(0, -1);
    if (area.isEmpty()) return;
    const qreal ratio = painter->device()->devicePixelRatio();
    const QSize pixels(static_cast<int>(std::ceil(area.width() * ratio)),
                       static_cast<int>(std::ceil(area.height() * ratio)));
    QImage& picture = batch_->picture;
    if (picture.size() != pixels) picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        for (EnvelopeGraph* g : graphs) g->DrawAlone(painter);
        return;
    }
    const int strips = std::clamp(pixels.width() / 64, 1, WorkerPool::Get().Size());
    uchar* const bits = picture.bits();
    auto strip = [&](size_t s) {
        const int i = static_cast<int>(s);
        const int x0 = pixels.width() * i / strips;
        const int x1 = pixels.width() * (i + 1) / strips;
        // The strip's own picture over the shared pixels: no two threads write one.
        QImage part(bits + static_cast<qsizetype>(x0) * 4, x1 - x0, pixels.height(),
                    picture.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::transparent);
        part.setDevicePixelRatio(ratio);
        QCPPainter p(&part);
        p.setModes(painter->modes());
        // The graph's coordinates, the strip's first column at its left edge.
        p.translate(-(area.left() + x0 / ratio), -area.top());
        const QRectF clip(area.left() + x0 / ratio, area.top(), (x1 - x0) / ratio, area.height());
        for (EnvelopeGraph* g : graphs) {
            p.save();
            p.setClipRect(clip);
            g->applyDefaultAntialiasingHint(&p);
            g->DrawLine(&p, clip.toAlignedRect());
            p.restore();
        }
    };
    WorkerPool::Get().ForAll(static_cast<size_t>(strips), strip);
    picture.setDevicePixelRatio(ratio);
    painter->save();
    painter->setClipping(false);
    painter->drawImage(QPointF(area.topLeft()), picture);
    painter->restore();
}

void EnvelopeGraph::DrawAlone(QCPPainter* painter) {
    painter->save();
    painter->setClipRect(clipRect().translated(0, -1));
    applyDefaultAntialiasingHint(painter);
    DrawLine(painter, QRect());
    painter->restore();
}

// A pen of one pixel is drawn through the points by the library. A wider one the library
// would stroke as an outline of the whole line, whose filling costs with the number of
// points times the height: it is laid down here as the columns it covers instead, worked
// out once per picture from the same points.
void EnvelopeGraph::PrepareWide() {
    spans_.clear();
    if (!Wide() || points_.empty() || !keyAxis() || !valueAxis() ||
        keyAxis()->orientation() != Qt::Horizontal)
        return;
    pixels_.resize(points_.size());
    for (size_t i = 0; i < points_.size(); ++i)
        pixels_[i] = {keyAxis()->coordToPixel(points_[i].x),
                      valueAxis()->coordToPixel(points_[i].y)};
    const QRect area = clipRect().translated(0, -1);
    WideLineSpans(pixels_.data(), pixels_.size(), static_cast<int>(std::lround(pen().widthF())),
                  area.left(), area.top(), area.left() + area.width(), area.top() + area.height(),
                  spans_);
}

// Draws the line; a wide one only where it meets the columns of `columns` when given.
void EnvelopeGraph::DrawLine(QCPPainter* painter, const QRect& columns) {
    if (!Wide() || !keyAxis() || keyAxis()->orientation() != Qt::Horizontal) {
        QCPGraph::draw(painter);
        return;
    }
    const QColor color = pen().color();
    for (const PixelSpan& s : spans_) {
        if (!columns.isNull() && (s.x1 <= columns.left() || s.x0 > columns.right())) continue;
        painter->fillRect(QRect(s.x0, s.top, s.x1 - s.x0, s.bottom - s.top + 1), color);
    }
}

}  // namespace tv
