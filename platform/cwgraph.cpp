#include "cwgraph.h"

#include <qcustomplot.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "envelope.h"
#include "error.h"
#include "timepattern.h"
#include "workers.h"

namespace tv {
namespace {

int Threads() {
    return std::clamp(UsableCores(), 1, 8);
}

// The points of one plot, sorted by X, with the storage they come from kept alive.
struct Series {
    std::shared_ptr<const void> keepX, keepY, keepOrder, keepLevels;
    // File order, as given (also what ChartXvsY appends to).
    const int64_t* ox = nullptr;
    const float* oy = nullptr;
    // Sorted by X: the same arrays when the X values never go back, else copies.
    const int64_t* x = nullptr;
    const float* y = nullptr;
    const uint32_t* order = nullptr;  // sorted position -> file position; null when in order
    size_t n = 0;
    std::vector<float> sortedY;
    std::vector<int64_t> ownX;
    std::vector<float> ownY;
    MinMaxPyramid pyramid;

    int64_t RecordAt(size_t sortedPos) const {
        return static_cast<int64_t>(order ? order[sortedPos] : sortedPos) + 1;
    }
};

// A sorting of one X column, shared by every plot drawn against it.
struct SortPair {
    std::vector<uint32_t> order;  // sorted position -> file position
    std::vector<int64_t> x;       // the X values in that order
};
std::shared_ptr<SortPair> SortOf(const int64_t* x, size_t n) {
    auto p = std::make_shared<SortPair>();
    p->order = SortedOrder(x, n);
    p->x.resize(n);
    for (size_t i = 0; i < n; ++i) p->x[i] = x[p->order[i]];
    return p;
}
struct SortedX {
    const int64_t* base = nullptr;
    size_t n = 0;
    std::weak_ptr<const void> owner;
    std::shared_ptr<SortPair> sort;  // null: already in order
};

// Windows key codes for the keys the windows look at; letters and digits as their ASCII.
int16_t VbKeyCode(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        default:
            break;
    }
    const int k = e->key();
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z))
        return static_cast<int16_t>(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<int16_t>(112 + k - Qt::Key_F1);
    return static_cast<int16_t>(k & 0x7FFF);
}

class DivisionTicker : public QCPAxisTicker {
  public:
    DivisionTicker(const CWAxis* axis, const QCPAxis* qaxis) : axis_(axis), qaxis_(qaxis) {}
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks,
                  QVector<QString>* tickLabels) override {
        const int div = std::max(1, axis_->MajorDivisions());
        ticks.clear();
        const double step = (range.upper - range.lower) / div;
        for (int i = 0; i <= div; ++i)
            ticks.push_back(i == div ? range.upper : range.lower + i * step);
        if (subTicks) subTicks->clear();
        if (tickLabels) {
            tickLabels->clear();
            const QString pattern = axis_->FormatString();
            const bool time = IsTimePattern(pattern);
            const int decimals = step >= 1 || step <= 0
                                     ? 0
                                     : std::min(6, static_cast<int>(std::ceil(-std::log10(step))));
            for (double t : ticks) {
                if (time) {
                    tickLabels->push_back(PatternTimeText(t, pattern));
                } else {
                    const double r = std::fabs(t) < 1e-9 * std::max(1.0, std::fabs(step)) ? 0 : t;
                    tickLabels->push_back(QString::number(r, 'f', decimals));
                }
            }
            ThinLabels(*tickLabels);
        }
    }

  private:
    // Where the labels of a horizontal axis would overlap (many divisions on a narrow graph),
    // only every n-th tick keeps its label; the ticks and the grid stay.
    void ThinLabels(QVector<QString>& labels) const {
        if (!qaxis_ || labels.size() < 3 || qaxis_->orientation() != Qt::Horizontal) return;
        const QFontMetrics fm(qaxis_->tickLabelFont());
        int widest = 0;
        for (const QString& l : labels) widest = std::max(widest, fm.horizontalAdvance(l));
        const double spacing =
            static_cast<double>(qaxis_->axisRect()->width()) / (labels.size() - 1);
        if (spacing <= 0) return;
        const int every =
            static_cast<int>(std::ceil((widest + fm.averageCharWidth() * 2) / spacing));
        if (every <= 1) return;
        for (int i = 0; i < labels.size(); ++i)
            if (i % every != 0) labels[i].clear();
    }

    const CWAxis* axis_;
    const QCPAxis* qaxis_;
};

}  // namespace

// The plots of one graph drawn together, on every core: the plot area is cut into strips of
// columns, and each strip has every plot drawn into it by a thread of its own, clipped to the
// strip, so that the pixels of long vertical spans, which are most of the work, are shared
// out. The picture, kept from redraw to redraw, then goes onto the graph in one piece.
struct PlotBatch {
    QImage picture;
};

// A graph whose points are the envelope of its series over the visible range, recomputed
// only when that range or the pixel width changes.
class EnvelopeGraph : public QCPGraph {
  public:
    EnvelopeGraph(QCPAxis* key, QCPAxis* value, PlotBatch* batch)
        : QCPGraph(key, value), batch_(batch) {}
    std::shared_ptr<const Series> series;
    int64_t drawnPoints = 0;  // of the series when the picture was last drawn
    void Invalidate() { cachedPixels_ = -1; }
    void Refresh() {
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

  protected:
    void draw(QCPPainter* painter) override {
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

  private:
    // The plots of this graph that its layer draws, in the layer's order, when they can be
    // drawn together with this painter: on the screen's raster picture, with nothing else of
    // the layer drawn between them, all clipped alike. False to draw each on its own.
    bool Together(QCPPainter* painter, std::vector<EnvelopeGraph*>& out) const {
        if (!batch_ || !layer() || painter->modes().testFlag(QCPPainter::pmVectorized) ||
            painter->modes().testFlag(QCPPainter::pmNoCaching))
            return false;
        const QPaintDevice* device = painter->device();
        if (!device || (device->devType() != QInternal::Image &&
                        device->devType() != QInternal::Pixmap))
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

    void DrawTogether(QCPPainter* painter, const std::vector<EnvelopeGraph*>& graphs) {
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
        if (picture.size() != pixels)
            picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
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
            QImage part(bits + static_cast<qsizetype>(x0) * 4, x1 - x0,
                        pixels.height(), picture.bytesPerLine(),
                        QImage::Format_ARGB32_Premultiplied);
            part.fill(Qt::transparent);
            part.setDevicePixelRatio(ratio);
            QCPPainter p(&part);
            p.setModes(painter->modes());
            // The graph's coordinates, the strip's first column at its left edge.
            p.translate(-(area.left() + x0 / ratio), -area.top());
            const QRectF clip(area.left() + x0 / ratio, area.top(), (x1 - x0) / ratio,
                              area.height());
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

    void DrawAlone(QCPPainter* painter) {
        painter->save();
        painter->setClipRect(clipRect().translated(0, -1));
        applyDefaultAntialiasingHint(painter);
        DrawLine(painter, QRect());
        painter->restore();
    }

    bool Wide() const { return pen().style() != Qt::NoPen && pen().widthF() > 1; }

    // A pen of one pixel is drawn through the points by the library. A wider one the library
    // would stroke as an outline of the whole line, whose filling costs with the number of
    // points times the height: it is laid down here as the columns it covers instead, worked
    // out once per picture from the same points.
    void PrepareWide() {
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
                      area.left(), area.top(), area.left() + area.width(),
                      area.top() + area.height(), spans_);
    }

    // Draws the line; a wide one only where it meets the columns of `columns` when given.
    void DrawLine(QCPPainter* painter, const QRect& columns) {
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

    PlotBatch* batch_ = nullptr;
  private:
    std::vector<PlotPoint> points_;
    std::vector<PlotPoint> pixels_;
    std::vector<PixelSpan> spans_;
    int cachedPixels_ = -1;
    QCPRange cachedRange_;
    const Series* cachedSeries_ = nullptr;
};

class GraphSurface : public QCustomPlot {
  public:
    GraphSurface(CWGraphImpl* g, QWidget* parent) : QCustomPlot(parent), g_(g) {}
    bool BuffersInvalid() { return hasInvalidatedPaintBuffers(); }

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }

  private:
    CWGraphImpl* g_;
};

struct CWGraphImpl {
    CWGraph* q = nullptr;
    GraphSurface* plot = nullptr;
    QCPLayer* overlay = nullptr;
    std::array<CWAxis, 3> axes;
    std::array<CWPlot, 9> plots;
    std::array<CWCursor, 5> cursors;
    std::array<CWAnnotation, 3> annotations;
    std::array<QCPAxis*, 3> qaxis{};
    std::array<EnvelopeGraph*, 9> graphs{};
    PlotBatch batch;
    std::array<QCPItemLine*, 5> cursorLines{};
    std::array<QCPItemText*, 3> texts{};
    std::array<std::shared_ptr<const Series>, 9> series;
    SortedX sortCache;
    // The envelope levels of plots of a few hundred thousand points share one block, whose
    // pages are filled in on every core at once when it is big.
    std::shared_ptr<BigVector<MinMax>> levelPool;
    size_t levelPoolUsed = 0;
    int64_t chartLength = 0;
    int trackMode = 1;
    VbColor frameColor = 0x404040, areaColor = 0x404040;
    bool fullDirty = true, overlayDirty = true, redrawQueued = false;
    // Mouse state.
    int dragCursor = 0;
    QRubberBand* band = nullptr;
    bool banding = false;  // a zoom rectangle is being dragged
    QPoint bandOrigin;
    // What the graph was built with.
    struct Design {
        std::array<CWAxis, 3> axes;
        std::array<CWPlot, 9> plots;
        std::array<CWCursor, 5> cursors;
        std::array<CWAnnotation, 3> annotations;
        int64_t chartLength = 0;
        int trackMode = 1;
        VbColor frameColor = 0, areaColor = 0;
    };
    std::unique_ptr<Design> design;

    void Init();
    void ScheduleRedraw(bool full);
    void RedrawNow();
    void SyncGeometry();
    void ApplyAxis(int i);
    void ApplyPlot(int i);
    void SyncOverlay();
    const Series* SnapSeries() const;
    std::shared_ptr<Series> MakeSeries(const TimeColumn& x, const TextColumn& y, size_t n);
    void Finish(Series& s);
    void SetSeries(int plot, std::shared_ptr<const Series> s);

    void Press(QMouseEvent* e);
    void Move(QMouseEvent* e);
    void Release(QMouseEvent* e);
};

void GraphSurface::mousePressEvent(QMouseEvent* e) {
    g_->Press(e);
}
void GraphSurface::mouseMoveEvent(QMouseEvent* e) {
    g_->Move(e);
}
void GraphSurface::mouseReleaseEvent(QMouseEvent* e) {
    g_->Release(e);
}
void GraphSurface::keyPressEvent(QKeyEvent* e) {
    int16_t code = VbKeyCode(e);
    emit g_->q->KeyPressed(code);
}

// ---- axes ----------------------------------------------------------------------------------

void CWAxis::Changed() {
    if (g_) {
        g_->ApplyAxis(index_);
        g_->ScheduleRedraw(true);
    }
}
void CWAxis::SetMinimum(double v) {
    min_ = v;
    Changed();
}
void CWAxis::SetMaximum(double v) {
    max_ = v;
    Changed();
}
void CWAxis::SetMinMax(double min, double max) {
    // Records out of time order can give a first time after the last: the axis still runs
    // from the smaller to the larger.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    Changed();
}
void CWAxis::SetFormatString(const QString& p) {
    format_ = p;
    Changed();
}
void CWAxis::SetLabelsColor(VbColor c) {
    labelsColor_ = c;
    Changed();
}
void CWAxis::SetCaptionColor(VbColor c) {
    captionColor_ = c;
    Changed();
}
void CWAxis::SetCaption(const QString& caption) {
    caption_ = caption;
    Changed();
}
void CWAxis::SetMajorDivisions(int d) {
    divisions_ = std::max(1, d);
    Changed();
}
void CWAxis::SetMinorGrid(bool on) {
    minorGrid_ = on;
    Changed();
}
void CWAxis::SetMajorTickColor(VbColor c) {
    tickColor_ = c;
    Changed();
}

void CWGraphImpl::ApplyAxis(int i) {
    const CWAxis& a = axes[static_cast<size_t>(i - 1)];
    QCPAxis* ax = qaxis[static_cast<size_t>(i - 1)];
    double lo = std::min(a.min_, a.max_), hi = std::max(a.min_, a.max_);
    if (!(hi - lo > 1e-9 * std::max(1.0, std::fabs(hi)))) {
        // A range of one point (a file of one record) still gets a drawable axis.
        lo -= i == 1 ? 30 : 1;
        hi += i == 1 ? 30 : 1;
    }
    ax->setRange(lo, hi);
    ax->setTickLabelColor(ToQColor(a.labelsColor_));
    ax->setLabelColor(ToQColor(a.captionColor_));
    ax->setLabel(a.caption_);
    const QColor tick = ToQColor(a.tickColor_);
    ax->setTickPen(QPen(tick));
    ax->setBasePen(QPen(tick));
    ax->setSubTicks(false);
    QColor grid = tick;
    grid.setAlpha(110);
    ax->grid()->setPen(QPen(grid, 0, Qt::DotLine));
    ax->grid()->setSubGridVisible(a.minorGrid_);
    ax->grid()->setZeroLinePen(Qt::NoPen);
}

// ---- plots ---------------------------------------------------------------------------------

void CWPlot::SetLineWidth(int w) {
    width_ = w;
    if (g_) {
        g_->ApplyPlot(index_);
        g_->ScheduleRedraw(true);
    }
}
void CWPlot::SetLineColor(VbColor c) {
    color_ = c;
    if (g_) {
        g_->ApplyPlot(index_);
        g_->ScheduleRedraw(true);
    }
}
void CWPlot::SetVisible(bool on) {
    visible_ = on;
    if (g_) {
        g_->ApplyPlot(index_);
        g_->ScheduleRedraw(true);
    }
}
void CWPlot::SetYAxis(int axisIndex) {
    if (axisIndex != 2 && axisIndex != 3) Fail("Invalid property value");
    yAxis_ = axisIndex;
    if (g_) {
        g_->ApplyPlot(index_);
        g_->ScheduleRedraw(true);
    }
}

void CWPlot::PlotXvsY(const TimeColumn& x, const TextColumn& y) {
    const int64_t n = std::min(x.UBound(), y.Filled());
    PlotXvsY(x, y, n);
}

void CWPlot::PlotXvsY(const TimeColumn& x, const TextColumn& y, int64_t count) {
    const int64_t n = std::max<int64_t>(0, std::min({count, x.UBound(), y.Filled()}));
    g_->SetSeries(index_, g_->MakeSeries(x, y, static_cast<size_t>(n)));
}

void CWPlot::ChartXvsY(const TimeColumn& x, const TextColumn& y) {
    const std::shared_ptr<const Series> old = g_->series[static_cast<size_t>(index_ - 1)];
    const int64_t have = old ? static_cast<int64_t>(old->n) : 0;
    const int64_t add = std::max<int64_t>(0, std::min(x.UBound(), y.Filled()));
    const int64_t limit =
        g_->chartLength > 0 ? g_->chartLength : std::numeric_limits<int64_t>::max();
    if (have == 0 && add <= limit) {
        PlotXvsY(x, y, add);  // the usual case: whole columns, kept without a copy
        return;
    }
    // The points held, then the new ones: the newest ChartLength of them.
    const int64_t drop = std::max<int64_t>(0, have + add - limit);
    auto s = std::make_shared<Series>();
    if (drop < have) {
        s->ownX.assign(old->ox + drop, old->ox + have);
        s->ownY.assign(old->oy + drop, old->oy + have);
    }
    const int64_t from = std::max<int64_t>(0, drop - have);
    if (from < add) {
        s->ownX.insert(s->ownX.end(), x.data() + from, x.data() + add);
        s->ownY.insert(s->ownY.end(), y.Values() + from, y.Values() + add);
    }
    g_->Finish(*s);
    g_->SetSeries(index_, s);
}

void CWPlot::ClearData() {
    g_->SetSeries(index_, nullptr);
}

int64_t CWPlot::DrawnPointCount() const {
    return g_->graphs[static_cast<size_t>(index_ - 1)]->drawnPoints;
}

int64_t CWPlot::PointCount() const {
    const auto& s = g_->series[static_cast<size_t>(index_ - 1)];
    return s ? static_cast<int64_t>(s->n) : 0;
}

std::shared_ptr<Series> CWGraphImpl::MakeSeries(const TimeColumn& x, const TextColumn& y,
                                                size_t n) {
    auto s = std::make_shared<Series>();
    if (n == 0) return s;
    s->keepX = x.Store();
    s->keepY = y.Store();
    s->ox = x.data();
    s->oy = y.Values();
    s->n = n;
    // One sorting per X column serves all plots drawn against it.
    if (!(sortCache.base == s->ox && sortCache.n == n && !sortCache.owner.expired())) {
        sortCache = SortedX{};
        sortCache.base = s->ox;
        sortCache.n = n;
        sortCache.owner = s->keepX;
        if (!IsNonDecreasing(s->ox, n)) sortCache.sort = SortOf(s->ox, n);
    }
    if (sortCache.sort) {
        s->keepOrder = sortCache.sort;
        s->order = sortCache.sort->order.data();
        s->x = sortCache.sort->x.data();
        s->sortedY.resize(n);
        for (size_t i = 0; i < n; ++i) s->sortedY[i] = s->oy[s->order[i]];
        s->y = s->sortedY.data();
    } else {
        s->x = s->ox;
        s->y = s->oy;
    }
    // The reader's run summaries serve when the values are drawn in file order.
    const MinMax* runs = sortCache.sort ? nullptr : y.Runs(static_cast<int64_t>(n));
    const size_t need = MinMaxPyramid::StorageFor(n, runs != nullptr);
    constexpr size_t kHugeEntries = (size_t{2} << 20) / sizeof(MinMax);
    if (need > 0 && need < kHugeEntries / 2) {
        if (!levelPool || levelPoolUsed + need > levelPool->size()) {
            // Room for the nine plots of a load, and no more: the levels over the runs a
            // reader summed up are small, and a block of a huge page would take its memory
            // whole for them.
            levelPool = std::make_shared<BigVector<MinMax>>(need * 9);
            levelPoolUsed = 0;
        }
        s->keepLevels = levelPool;
        s->pyramid.Build(s->y, n, Threads(), levelPool->data() + levelPoolUsed, runs);
        levelPoolUsed += need;
    } else {
        s->pyramid.Build(s->y, n, Threads(), nullptr, runs);
    }
    return s;
}

// Series over owned arrays (appended or cut charts).
void CWGraphImpl::Finish(Series& s) {
    s.n = s.ownX.size();
    s.ox = s.ownX.data();
    s.oy = s.ownY.data();
    if (IsNonDecreasing(s.ox, s.n)) {
        s.x = s.ox;
        s.y = s.oy;
    } else {
        auto sort = SortOf(s.ox, s.n);
        s.sortedY.resize(s.n);
        for (size_t i = 0; i < s.n; ++i) s.sortedY[i] = s.oy[sort->order[i]];
        s.order = sort->order.data();
        s.x = sort->x.data();
        s.y = s.sortedY.data();
        s.keepOrder = sort;
    }
    s.pyramid.Build(s.y, s.n, Threads());
}

void CWGraphImpl::SetSeries(int plot, std::shared_ptr<const Series> s) {
    series[static_cast<size_t>(plot - 1)] = s;
    EnvelopeGraph* g = graphs[static_cast<size_t>(plot - 1)];
    g->series = std::move(s);
    g->Invalidate();
    ScheduleRedraw(true);
}

void CWGraphImpl::ApplyPlot(int i) {
    const CWPlot& p = plots[static_cast<size_t>(i - 1)];
    EnvelopeGraph* g = graphs[static_cast<size_t>(i - 1)];
    g->setPen(QPen(ToQColor(p.color_), std::max(1, p.width_)));
    g->setVisible(p.visible_);
    QCPAxis* value = qaxis[static_cast<size_t>(p.yAxis_ - 1)];
    if (g->valueAxis() != value) g->setValueAxis(value);
}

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

// ---- drawing -------------------------------------------------------------------------------

void CWGraphImpl::Init() {
    plot = new GraphSurface(this, q);
    plot->setObjectName("plotSurface");
    plot->setFocusPolicy(Qt::StrongFocus);
    q->setFocusProxy(plot);
    plot->setNotAntialiasedElements(QCP::aePlottables | QCP::aeItems | QCP::aeGrid | QCP::aeAxes);
    plot->setPlottingHint(QCP::phCacheLabels, true);
    // Room beside the plot area for half a time label, so the labels at both ends show.
    plot->axisRect()->setMinimumMargins(QMargins(56, 8, 56, 8));
    qaxis = {plot->xAxis, plot->yAxis2, plot->yAxis};
    plot->yAxis2->setVisible(true);
    plot->xAxis2->setVisible(false);
    plot->yAxis2->grid()->setVisible(false);
    for (size_t i = 0; i < 3; ++i) {
        axes[i].g_ = this;
        axes[i].index_ = static_cast<int>(i + 1);
        qaxis[i]->setTicker(QSharedPointer<QCPAxisTicker>(new DivisionTicker(&axes[i], qaxis[i])));
        axes[i].tickColor_ = axes[i].labelsColor_ = axes[i].captionColor_ = 0xFFFFFF;
    }
    axes[0].format_ = "mm/dd hh:nn:ss";
    axes[2].divisions_ = 10;
    axes[1].divisions_ = 10;
    for (size_t i = 0; i < 9; ++i) {
        CWPlot& p = plots[i];
        p.g_ = this;
        p.index_ = static_cast<int>(i + 1);
        // Measured values and set points on axis 3, outputs on the 0..100 % axis.
        p.yAxis_ = (i == 0 || i == 1 || i == 6 || i == 7) ? 3 : 2;
        graphs[i] =
            new EnvelopeGraph(plot->xAxis, qaxis[static_cast<size_t>(p.yAxis_ - 1)], &batch);
        graphs[i]->setLineStyle(QCPGraph::lsLine);
        graphs[i]->setAntialiased(false);
        graphs[i]->setAdaptiveSampling(false);
        ApplyPlot(static_cast<int>(i + 1));
    }
    plot->addLayer("cursors", plot->layer("overlay"), QCustomPlot::limAbove);
    overlay = plot->layer("cursors");
    overlay->setMode(QCPLayer::lmLogical);  // buffered while a cursor is shown
    for (size_t i = 0; i < 5; ++i) {
        cursors[i].g_ = this;
        cursors[i].index_ = static_cast<int>(i + 1);
        cursors[i].snap_ = i == 0 || i == 3 || i == 4;
        auto* line = new QCPItemLine(plot);
        line->setLayer(overlay);
        line->setClipToAxisRect(true);
        for (QCPItemPosition* pos : {line->start, line->end}) {
            pos->setAxes(plot->xAxis, plot->yAxis);
            pos->setAxisRect(plot->axisRect());
            pos->setTypeX(QCPItemPosition::ptPlotCoords);
            pos->setTypeY(QCPItemPosition::ptAxisRectRatio);
        }
        cursorLines[i] = line;
    }
    for (size_t i = 0; i < 3; ++i) {
        annotations[i].g_ = this;
        auto* t = new QCPItemText(plot);
        t->setLayer(overlay);
        t->setClipToAxisRect(true);
        t->position->setAxes(plot->xAxis, plot->yAxis);
        t->position->setType(QCPItemPosition::ptPlotCoords);
        t->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        t->setPadding(QMargins(5, 1, 5, 1));
        t->setVisible(false);
        texts[i] = t;
    }
    axes[0].min_ = 0;
    axes[0].max_ = 1;
    for (int i = 1; i <= 3; ++i) ApplyAxis(i);
    plot->setBackground(QBrush(ToQColor(frameColor)));
    plot->axisRect()->setBackground(QBrush(ToQColor(areaColor)));
}

void CWGraphImpl::ScheduleRedraw(bool full) {
    if (full) fullDirty = true;
    overlayDirty = true;
    if (redrawQueued) return;
    redrawQueued = true;
    QTimer::singleShot(0, q, [this] {
        if (redrawQueued) RedrawNow();
    });
}

void CWGraphImpl::SyncGeometry() {
    const QRect r(QPoint(0, 0), q->size());
    if (plot->geometry() != r) {
        plot->setGeometry(r);
        fullDirty = true;
    }
    if (plot->viewport() != r) {
        plot->setViewport(r);
        fullDirty = true;
    }
}

void CWGraphImpl::RedrawNow() {
    redrawQueued = false;
    SyncGeometry();
    SyncOverlay();
    if (fullDirty || plot->BuffersInvalid()) {
        plot->replot(QCustomPlot::rpImmediateRefresh);
    } else if (overlayDirty) {
        overlay->replot();
    }
    fullDirty = overlayDirty = false;
}

// ---- mouse ---------------------------------------------------------------------------------

void CWGraphImpl::Press(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    if (trackMode == 2) {
        // The nearest visible range or value cursor within a few pixels takes the drag.
        int best = 0;
        double bestDist = 6;
        for (int i = 1; i <= 3; ++i) {
            const CWCursor& c = cursors[static_cast<size_t>(i - 1)];
            if (!c.visible_) continue;
            const double d = std::fabs(plot->xAxis->coordToPixel(c.XPosition()) - pos.x());
            if (d <= bestDist) {
                bestDist = d;
                best = i;
            }
        }
        dragCursor = best;
    } else if (trackMode == 7) {
        if (!band) band = new QRubberBand(QRubberBand::Rectangle, plot);
        bandOrigin = pos;
        banding = true;
        band->setGeometry(QRect(pos, QSize()));
        band->show();
    }
}

void CWGraphImpl::Move(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (dragCursor > 0) {
        CWCursor& c = cursors[static_cast<size_t>(dragCursor - 1)];
        c.x_ = plot->xAxis->pixelToCoord(pos.x());
        c.y_ = plot->yAxis->pixelToCoord(pos.y());
        overlayDirty = true;
        RedrawNow();
        emit q->CursorMoved(dragCursor, c.XPosition(), c.YPosition(), true);
    } else if (banding) {
        band->setGeometry(QRect(bandOrigin, pos).normalized());
    }
}

void CWGraphImpl::Release(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    if (dragCursor > 0) {
        const int i = dragCursor;
        dragCursor = 0;
        CWCursor& c = cursors[static_cast<size_t>(i - 1)];
        c.x_ = plot->xAxis->pixelToCoord(pos.x());
        c.y_ = plot->yAxis->pixelToCoord(pos.y());
        overlayDirty = true;
        RedrawNow();
        emit q->CursorMoved(i, c.XPosition(), c.YPosition(), false);
    } else if (banding) {
        banding = false;
        band->hide();
        if (trackMode != 7 || std::abs(pos.x() - bandOrigin.x()) < 3) return;
        const QRect area = plot->axisRect()->rect();
        const int x0 = std::clamp(std::min(pos.x(), bandOrigin.x()), area.left(), area.right());
        const int x1 = std::clamp(std::max(pos.x(), bandOrigin.x()), area.left(), area.right());
        if (x1 - x0 < 2) return;
        axes[0].SetMinMax(plot->xAxis->pixelToCoord(x0), plot->xAxis->pixelToCoord(x1));
        RedrawNow();
        emit q->ZoomFinished();
    }
}

// ---- the control ---------------------------------------------------------------------------

CWGraph::CWGraph(QWidget* parent) : QWidget(parent), d_(std::make_unique<CWGraphImpl>()) {
    d_->q = this;
    d_->Init();
    setFocusPolicy(Qt::StrongFocus);
    resize(640, 400);
}

CWGraph::~CWGraph() = default;

void CWGraph::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    d_->ScheduleRedraw(true);
}

CWAxis& CWGraph::Axes(int i) {
    if (i < 1 || i > 3) Fail("Invalid property array index");
    return d_->axes[static_cast<size_t>(i - 1)];
}
CWPlot& CWGraph::Plots(int i) {
    if (i < 1 || i > 9) Fail("Invalid property array index");
    return d_->plots[static_cast<size_t>(i - 1)];
}
CWCursor& CWGraph::Cursors(int i) {
    if (i < 1 || i > 5) Fail("Invalid property array index");
    return d_->cursors[static_cast<size_t>(i - 1)];
}
CWAnnotation& CWGraph::Annotations(int i) {
    if (i < 1 || i > 3) Fail("Invalid property array index");
    return d_->annotations[static_cast<size_t>(i - 1)];
}

void CWGraph::SetChartLength(int64_t n) {
    d_->chartLength = n;
}
int64_t CWGraph::ChartLength() const {
    return d_->chartLength;
}

void CWGraph::ClearData() {
    for (int i = 1; i <= 9; ++i) d_->SetSeries(i, nullptr);
    d_->sortCache = SortedX{};
    d_->levelPool.reset();
}

std::shared_ptr<const void> CWGraph::KeepPoints() const {
    return std::make_shared<const std::array<std::shared_ptr<const Series>, 9>>(d_->series);
}

void CWGraph::RestorePoints(const std::shared_ptr<const void>& kept) {
    if (!kept) return;
    const auto& series =
        *static_cast<const std::array<std::shared_ptr<const Series>, 9>*>(kept.get());
    for (int i = 1; i <= 9; ++i) d_->SetSeries(i, series[static_cast<size_t>(i - 1)]);
}

void CWGraph::KeepDesign() {
    d_->design = std::make_unique<CWGraphImpl::Design>(
        CWGraphImpl::Design{d_->axes, d_->plots, d_->cursors, d_->annotations, d_->chartLength,
                            d_->trackMode, d_->frameColor, d_->areaColor});
}

void CWGraph::ReturnToDesign() {
    if (!d_->design) return;
    const CWGraphImpl::Design& k = *d_->design;
    // The parts keep their place in this graph; only their values go back.
    auto put = [](auto& parts, const auto& kept) {
        for (size_t i = 0; i < parts.size(); ++i) {
            CWGraphImpl* g = parts[i].g_;
            parts[i] = kept[i];
            parts[i].g_ = g;
        }
    };
    put(d_->axes, k.axes);
    put(d_->plots, k.plots);
    put(d_->cursors, k.cursors);
    put(d_->annotations, k.annotations);
    d_->chartLength = k.chartLength;
    SetTrackMode(k.trackMode);
    d_->banding = false;
    if (d_->band) d_->band->hide();
    ClearData();
    for (int i = 1; i <= 3; ++i) d_->ApplyAxis(i);
    for (int i = 1; i <= 9; ++i) d_->ApplyPlot(i);
    SetGraphFrameColor(k.frameColor);
    SetPlotAreaColor(k.areaColor);
}

QImage CWGraph::ControlImage() {
    d_->fullDirty = true;
    d_->RedrawNow();
    return d_->plot->toPixmap(width(), height()).toImage();
}

void CWGraph::SetTrackMode(int mode) {
    d_->trackMode = mode;
    if (mode != 2) d_->dragCursor = 0;
}
int CWGraph::TrackMode() const {
    return d_->trackMode;
}

void CWGraph::SetGraphFrameColor(VbColor c) {
    d_->frameColor = c;
    d_->plot->setBackground(QBrush(ToQColor(c)));
    d_->ScheduleRedraw(true);
}
VbColor CWGraph::GraphFrameColor() const {
    return d_->frameColor;
}
void CWGraph::SetPlotAreaColor(VbColor c) {
    d_->areaColor = c;
    d_->plot->axisRect()->setBackground(QBrush(ToQColor(c)));
    d_->ScheduleRedraw(true);
}
VbColor CWGraph::PlotAreaColor() const {
    return d_->areaColor;
}

void CWGraph::Redraw() {
    d_->fullDirty = true;
    d_->RedrawNow();
}

void CWGraph::RedrawIfDue() {
    if (d_->fullDirty || d_->redrawQueued || d_->plot->BuffersInvalid()) d_->RedrawNow();
}

QPoint CWGraph::PixelOf(double x, double y) const {
    if (d_->fullDirty || d_->redrawQueued) d_->RedrawNow();
    return QPoint(static_cast<int>(std::lround(d_->plot->xAxis->coordToPixel(x))),
                  static_cast<int>(std::lround(d_->plot->yAxis->coordToPixel(y))));
}

QPointF CWGraph::ValueAt(const QPoint& pixel) const {
    if (d_->fullDirty || d_->redrawQueued) d_->RedrawNow();
    return QPointF(d_->plot->xAxis->pixelToCoord(pixel.x()),
                   d_->plot->yAxis->pixelToCoord(pixel.y()));
}

}  // namespace tv
