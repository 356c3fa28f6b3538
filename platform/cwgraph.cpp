/*
 * Implements the graph control: a QWidget holding a CWGraphImpl, which owns a QCustomPlot surface
 * with three axes, nine graphs, five cursor lines and three annotation texts. Axis and plot parts
 * keep their own values and a back pointer g_ to the impl; each of their setters shown here stores
 * the value, copies it into the Qt objects through ApplyAxis or ApplyPlot and asks for a redraw.
 * ScheduleRedraw only marks what is dirty and queues one zero-delay timer, so many changes in a
 * row cost one replot, while calls that need current pixels redraw at once. KeepDesign and
 * ReturnToDesign snapshot and restore the property values, KeepPoints and RestorePoints the
 * plotted series.
 */
#include "cwgraph.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

#include "cwgraph_parts.h"
#include "error.h"

namespace tv {

// ---- axes ----------------------------------------------------------------------------------

void CWAxis::Changed() {
    // A part whose g_ is null only stores the value; it reaches the plot when ApplyAxis runs
    // later.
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
    // At least one division: 0 or -3 become 1.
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
    // Swapped ends still give lo not above hi.
    double lo = std::min(a.min_, a.max_), hi = std::max(a.min_, a.max_);
    // A range narrower than a billionth of the larger end (at least 1e-9) counts as one point; the
    // negated test also catches a NaN range.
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
    // The major grid takes the tick colour at alpha 110 of 255, dotted; sub-ticks are off, the
    // minor grid follows minorGrid_, and no zero line is drawn.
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
    // Plots carry values only, so only the value axes 2 and 3 are accepted; axis 1 is the x axis.
    if (axisIndex != 2 && axisIndex != 3) Fail("Invalid property value");
    yAxis_ = axisIndex;
    if (g_) {
        g_->ApplyPlot(index_);
        g_->ScheduleRedraw(true);
    }
}

void CWGraphImpl::ApplyPlot(int i) {
    const CWPlot& p = plots[static_cast<size_t>(i - 1)];
    EnvelopeGraph* g = graphs[static_cast<size_t>(i - 1)];
    // A width below 1, such as 0, is drawn 1 pixel wide.
    g->setPen(QPen(ToQColor(p.color_), std::max(1, p.width_)));
    g->setVisible(p.visible_);
    QCPAxis* value = qaxis[static_cast<size_t>(p.yAxis_ - 1)];
    // Compared first, so an unchanged axis is left alone.
    if (g->valueAxis() != value) g->setValueAxis(value);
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
    // qaxis holds axis number minus one: 1 the bottom xAxis, 2 the right-hand yAxis2, 3 the
    // left-hand yAxis. xAxis2 stays hidden and yAxis2 draws no grid lines.
    qaxis = {plot->xAxis, plot->yAxis2, plot->yAxis};
    plot->yAxis2->setVisible(true);
    plot->xAxis2->setVisible(false);
    plot->yAxis2->grid()->setVisible(false);
    for (size_t i = 0; i < 3; ++i) {
        axes[i].g_ = this;
        axes[i].index_ = static_cast<int>(i + 1);
        qaxis[i]->setTicker(QSharedPointer<QCPAxisTicker>(new DivisionTicker(&axes[i], qaxis[i])));
        // All three colours of every axis start as 0xFFFFFF.
        axes[i].tickColor_ = axes[i].labelsColor_ = axes[i].captionColor_ = 0xFFFFFF;
    }
    axes[0].format_ = "mm/dd hh:nn:ss";
    // The time axis keeps the divisions_ it started with; both value axes get 10.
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
    // A cursors layer above the overlay layer holds the cursor lines and annotation texts, so
    // RedrawNow can replot it alone without redrawing the graphs.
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
        // x in plot coordinates, y as a fraction of the axis rect, so a line's ends are placed by
        // share of the plot area's height whatever the value range.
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
    // Axis 1 starts at 0..1 so the first ApplyAxis has a range before any data arrives.
    axes[0].min_ = 0;
    axes[0].max_ = 1;
    for (int i = 1; i <= 3; ++i) ApplyAxis(i);
    plot->setBackground(QBrush(ToQColor(frameColor)));
    plot->axisRect()->setBackground(QBrush(ToQColor(areaColor)));
}

void CWGraphImpl::ScheduleRedraw(bool full) {
    // A full request stays full until the next RedrawNow; every request also marks the overlay.
    if (full) fullDirty = true;
    overlayDirty = true;
    // Only one timer waits at a time; later calls just add dirty flags to it.
    if (redrawQueued) return;
    redrawQueued = true;
    QTimer::singleShot(0, q, [this] {
        // A RedrawNow run in the meantime clears redrawQueued, so the timer then does nothing;
        // with q as context, the timer is dropped if the control goes first.
        if (redrawQueued) RedrawNow();
    });
}

void CWGraphImpl::SyncGeometry() {
    const QRect r(QPoint(0, 0), q->size());
    // The surface always fills the whole control; any change of size or viewport forces a full
    // replot.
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
    // A full replot when asked for or when the surface reports its buffers invalid.
    if (fullDirty || plot->BuffersInvalid()) {
        plot->replot(QCustomPlot::rpImmediateRefresh);
    } else if (overlayDirty) {
        // Otherwise only the cursors layer is drawn again, over the graphs' buffer as it was.
        overlay->replot();
    }
    // Both flags clear even when nothing needed drawing.
    fullDirty = overlayDirty = false;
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
    // The new size reaches the surface in SyncGeometry when the queued redraw runs.
    d_->ScheduleRedraw(true);
}

CWAxis& CWGraph::Axes(int i) {
    // Indices count from 1: axes 1..3, plots 1..9, cursors 1..5, annotations 1..3; any other
    // fails.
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
    // sortCache and levelPool are reset too, so nothing built from the old points outlives them.
    for (int i = 1; i <= 9; ++i) d_->SetSeries(i, nullptr);
    d_->sortCache = SortedX{};
    d_->levelPool.reset();
}

std::shared_ptr<const void> CWGraph::KeepPoints() const {
    // Copies the nine shared pointers, not the series they point to; the series are const, so the
    // kept set stays as it is while the graph takes new data.
    return std::make_shared<const std::array<std::shared_ptr<const Series>, 9>>(d_->series);
}

void CWGraph::RestorePoints(const std::shared_ptr<const void>& kept) {
    if (!kept) return;
    // kept must come from KeepPoints: the cast assumes that array type.
    const auto& series =
        *static_cast<const std::array<std::shared_ptr<const Series>, 9>*>(kept.get());
    for (int i = 1; i <= 9; ++i) d_->SetSeries(i, series[static_cast<size_t>(i - 1)]);
}

void CWGraph::KeepDesign() {
    // A value copy of every part plus chart length, track mode and both colours; a later
    // KeepDesign replaces it.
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
    // Through the setters so their effects run: SetTrackMode resets dragCursor for any mode but 2,
    // and the colour setters repaint the surface.
    SetTrackMode(k.trackMode);
    d_->banding = false;
    if (d_->band) d_->band->hide();
    // A restored design comes without data: every series and cache is dropped.
    ClearData();
    for (int i = 1; i <= 3; ++i) d_->ApplyAxis(i);
    for (int i = 1; i <= 9; ++i) d_->ApplyPlot(i);
    SetGraphFrameColor(k.frameColor);
    SetPlotAreaColor(k.areaColor);
}

QImage CWGraph::ControlImage() {
    // Forces a full replot now, so the image shows the current values rather than a pending state.
    d_->fullDirty = true;
    d_->RedrawNow();
    return d_->plot->toPixmap(width(), height()).toImage();
}

void CWGraph::SetTrackMode(int mode) {
    d_->trackMode = mode;
    // dragCursor is reset to 0 for any mode other than 2.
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
    // Redraws only when something is pending; unlike Redraw it forces no full replot.
    if (d_->fullDirty || d_->redrawQueued || d_->plot->BuffersInvalid()) d_->RedrawNow();
}

QPoint CWGraph::PixelOf(double x, double y) const {
    // Pixel mapping needs the current ranges and geometry, so a pending redraw runs first; y is
    // read on yAxis, axis 3.
    if (d_->fullDirty || d_->redrawQueued) d_->RedrawNow();
    return QPoint(static_cast<int>(std::lround(d_->plot->xAxis->coordToPixel(x))),
                  static_cast<int>(std::lround(d_->plot->yAxis->coordToPixel(y))));
}

QPointF CWGraph::ValueAt(const QPoint& pixel) const {
    // The same catch-up as PixelOf, so both map through one state of the axes.
    if (d_->fullDirty || d_->redrawQueued) d_->RedrawNow();
    return QPointF(d_->plot->xAxis->pixelToCoord(pixel.x()),
                   d_->plot->yAxis->pixelToCoord(pixel.y()));
}

}  // namespace tv
