#pragma once
// What the files of the graph control share: the points of a plot, the ticker of the axes, the
// graphs that draw the plots, the surface they are drawn on and the control's own state. Only
// the control's files include this; QCustomPlot stays out of cwgraph.h.
#include <qcustomplot.h>

#include <QRubberBand>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "cwgraph.h"
#include "envelope.h"

namespace tv {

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

// The sorting of the X column plotted last, kept for the next plot drawn against it.
struct SortPair;
struct SortedX {
    const int64_t* base = nullptr;
    size_t n = 0;
    std::weak_ptr<const void> owner;
    std::shared_ptr<SortPair> sort;  // null: already in order
};

// The major ticks of an axis: its divisions, labelled in its format.
class DivisionTicker : public QCPAxisTicker {
  public:
    DivisionTicker(const CWAxis* axis, const QCPAxis* qaxis) : axis_(axis), qaxis_(qaxis) {}
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks,
                  QVector<QString>* tickLabels) override;

  private:
    void ThinLabels(QVector<QString>& labels) const;

    const CWAxis* axis_;
    const QCPAxis* qaxis_;
};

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
    void Refresh();

  protected:
    void draw(QCPPainter* painter) override;

  private:
    bool Together(QCPPainter* painter, std::vector<EnvelopeGraph*>& out) const;
    void DrawTogether(QCPPainter* painter, const std::vector<EnvelopeGraph*>& graphs);
    void DrawAlone(QCPPainter* painter);

    bool Wide() const { return pen().style() != Qt::NoPen && pen().widthF() > 1; }

    void PrepareWide();
    void DrawLine(QCPPainter* painter, const QRect& columns);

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

}  // namespace tv
