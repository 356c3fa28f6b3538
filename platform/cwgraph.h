#pragma once
// The graph control of the graph windows: a time axis and two value axes, nine plots, five
// cursors, three annotations, rubber-band zoom of the time axis and its events. X values are
// date-time seconds (absolute, or elapsed on the same scale). Drawn by QCustomPlot, which
// only ever receives the min/max envelope of the visible range.
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "column.h"
#include "design.h"
#include "vbcontrols.h"

namespace tv {

struct CWGraphImpl;

// Axis 1 = time, 2 = output 0..100 %, 3 = the measured values.
class CWAxis {
  public:
    double Minimum() const { return min_; }
    void SetMinimum(double v);
    double Maximum() const { return max_; }
    void SetMaximum(double v);
    // Minimum() <= Maximum() afterwards, whatever the order given.
    void SetMinMax(double min, double max);
    // Tick-label pattern, e.g. "mm/dd hh:nn:ss", "yyyy-mm-dd hh:nn:ss", "hhhh:nn:ss".
    void SetFormatString(const QString& vbPattern);
    QString FormatString() const { return format_; }
    void SetLabelsColor(VbColor c);
    VbColor LabelsColor() const { return labelsColor_; }
    void SetCaptionColor(VbColor c);
    VbColor CaptionColor() const { return captionColor_; }
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    // Evenly spaced major ticks: divisions + 1 of them from minimum to maximum.
    void SetMajorDivisions(int divisions);
    int MajorDivisions() const { return divisions_; }
    void SetMinorGrid(bool on);
    bool MinorGrid() const { return minorGrid_; }
    void SetMajorTickColor(VbColor c);
    VbColor MajorTickColor() const { return tickColor_; }

  private:
    friend class CWGraph;
    friend struct CWGraphImpl;
    void Changed();
    CWGraphImpl* g_ = nullptr;
    int index_ = 0;
    double min_ = 0, max_ = 100;
    QString format_;
    QString caption_;
    VbColor labelsColor_ = 0, captionColor_ = 0, tickColor_ = 0;
    int divisions_ = 5;
    bool minorGrid_ = false;
};

class CWPlot {
  public:
    void SetLineWidth(int width);
    int LineWidth() const { return width_; }
    void SetLineColor(VbColor c);
    VbColor LineColor() const { return color_; }
    void SetVisible(bool on);
    bool Visible() const { return visible_; }
    void SetYAxis(int axisIndex /*2 or 3*/);
    int YAxis() const { return yAxis_; }
    // Draws y against x. The plot keeps the columns' storage (no copy). Points are the
    // elements present in both: the x column's elements and the y column's stored texts.
    void PlotXvsY(const TimeColumn& x, const TextColumn& y);
    // The same for the first count elements only.
    void PlotXvsY(const TimeColumn& x, const TextColumn& y, int64_t count);
    // Appends the points to those the plot holds, keeping at most the graph's ChartLength.
    void ChartXvsY(const TimeColumn& x, const TextColumn& y);
    void ClearData();
    int64_t PointCount() const;
    // The points the plot held when the graph's picture was last drawn: what is on the
    // screen after the next paint.
    int64_t DrawnPointCount() const;

  private:
    friend class CWGraph;
    friend struct CWGraphImpl;
    CWGraphImpl* g_ = nullptr;
    int index_ = 0;
    int width_ = 1;
    VbColor color_ = 0xFFFFFF;
    bool visible_ = true;
    int yAxis_ = 3;
};

// Cursors 1, 4 and 5 snap to the data points of plot 1; 2 and 3 move freely.
class CWCursor {
  public:
    void SetVisible(bool on);
    bool Visible() const { return visible_; }
    double XPosition() const;
    void SetXPosition(double x);
    double YPosition() const;
    void SetColor(VbColor c);
    VbColor Color() const { return color_; }
    // Record number (from 1) of the data point the cursor rests on; 0 = none.
    int64_t PointIndex() const;
    void SetPosition(double x, double y);
    bool Snaps() const { return snap_; }

  private:
    friend class CWGraph;
    friend struct CWGraphImpl;
    void Changed();
    CWGraphImpl* g_ = nullptr;
    int index_ = 0;
    bool visible_ = false;
    bool snap_ = false;
    double x_ = 0, y_ = 0;
    VbColor color_ = 0x00FFFF;
};

class CWAnnotation {
  public:
    void SetVisible(bool on);
    bool Visible() const { return visible_; }
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    void SetCaptionPosition(double x);
    void SetCaptionPosition(double x, double y);
    double CaptionX() const { return x_; }
    double CaptionY() const { return y_; }
    void SetCaptionColor(VbColor c);
    VbColor CaptionColor() const { return color_; }

  private:
    friend class CWGraph;
    friend struct CWGraphImpl;
    void Changed();
    CWGraphImpl* g_ = nullptr;
    bool visible_ = false;
    QString caption_;
    double x_ = 0, y_ = 0;
    VbColor color_ = 0x00FFFF;
};

class CWGraph : public QWidget, public DesignedControl {
    Q_OBJECT
  public:
    explicit CWGraph(QWidget* parent = nullptr);
    ~CWGraph() override;

    CWAxis& Axes(int i);               // 1..3
    CWPlot& Plots(int i);              // 1..9
    CWCursor& Cursors(int i);          // 1..5
    CWAnnotation& Annotations(int i);  // 1..3

    void SetChartLength(int64_t n);
    int64_t ChartLength() const;
    void ClearData();  // every plot's points
    // Every plot's points as they stand, held without a copy, and given back unchanged.
    std::shared_ptr<const void> KeepPoints() const;
    void RestorePoints(const std::shared_ptr<const void>& kept);
    QImage ControlImage();

    // DesignedControl: axes, plots, cursors, annotations, modes and colours; no points.
    void KeepDesign() override;
    void ReturnToDesign() override;

    // 1 = plain, 2 = cursors can be dragged, 7 = dragging a rectangle zooms the X range.
    void SetTrackMode(int mode);
    int TrackMode() const;
    void SetGraphFrameColor(VbColor c);
    VbColor GraphFrameColor() const;
    void SetPlotAreaColor(VbColor c);
    VbColor PlotAreaColor() const;

    // Draws everything now (normally drawing is deferred to the next paint).
    void Redraw();
    // Draws now what is waiting to be drawn, if anything.
    void RedrawIfDue();
    // Between plot coordinates (X, value on axis 3) and pixels of the widget.
    QPoint PixelOf(double x, double y) const;
    QPointF ValueAt(const QPoint& pixel) const;

  signals:
    void KeyPressed(int16_t& keyCode);
    void CursorMoved(int cursorIndex, double x, double y, bool tracking);
    void ZoomFinished();

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    friend struct CWGraphImpl;
    friend class CWAxis;
    friend class CWPlot;
    friend class CWCursor;
    friend class CWAnnotation;
    std::unique_ptr<CWGraphImpl> d_;
};

}  // namespace tv
