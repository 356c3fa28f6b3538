#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "cwgraph.h"
#include "cwslide.h"
#include "envelope.h"
#include "test_app.h"

namespace tv {
namespace {

struct Columns {
    TimeColumn x;
    TextColumn y;
};

Columns Make(const std::vector<DateTime>& times, const std::vector<const char*>& values) {
    Columns c;
    c.x.Redim(static_cast<int64_t>(times.size()));
    c.y.Redim(static_cast<int64_t>(times.size()));
    for (size_t i = 0; i < times.size(); ++i) {
        c.x.Set(static_cast<int64_t>(i + 1), times[i]);
        c.y.Append(values[i]);
    }
    return c;
}

class Graph : public ::testing::Test {
  protected:
    Graph() {
        g.resize(800, 500);
        g.Axes(1).SetMinMax(0, 1000);
        g.Axes(3).SetMinMax(0, 100);
    }
    QWidget* Surface() { return g.findChild<QWidget*>("plotSurface"); }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(Surface()->mapToGlobal(at)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(Surface(), &e);
    }
    void Drag(QPoint from, QPoint to) {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        Mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    QApplication& app_ = test::App();  // before any widget
    CWGraph g;
};

TEST_F(Graph, SnapCursorsRestOnRecordsOutOfTimeOrder) {
    // Records in file order: the times go back at record 2 and record 4.
    Columns c = Make({100, 50, 200, 150, 300}, {"1", "2", "3", "4", "5"});
    g.Plots(1).PlotXvsY(c.x, c.y);
    struct Case {
        double at;
        double x;
        int64_t record;
    } cases[] = {{160, 150, 4}, {40, 50, 2}, {101, 100, 1}, {260, 300, 5}, {999, 300, 5}};
    for (int cursor : {1, 4, 5}) {
        for (const Case& k : cases) {
            g.Cursors(cursor).SetXPosition(k.at);
            EXPECT_EQ(g.Cursors(cursor).XPosition(), k.x) << cursor << " " << k.at;
            EXPECT_EQ(g.Cursors(cursor).PointIndex(), k.record) << cursor << " " << k.at;
        }
    }
    g.Cursors(1).SetXPosition(160);
    EXPECT_EQ(g.Cursors(1).YPosition(), 4);
    // Range cursors move freely.
    g.Cursors(2).SetXPosition(160);
    EXPECT_EQ(g.Cursors(2).XPosition(), 160);
    // Without data there is no point to rest on.
    g.ClearData();
    EXPECT_EQ(g.Plots(1).PointCount(), 0);
    EXPECT_EQ(g.Cursors(1).PointIndex(), 0);
}

TEST_F(Graph, PlotsOnlyStoredElementsAndCharts) {
    Columns c = Make({10, 20, 30}, {"1", "abc", "3"});
    TextColumn partly;
    partly.Redim(3);
    partly.Append("7");
    g.Plots(2).PlotXvsY(c.x, partly);
    EXPECT_EQ(g.Plots(2).PointCount(), 1);
    g.Plots(3).PlotXvsY(c.x, c.y, 2);
    EXPECT_EQ(g.Plots(3).PointCount(), 2);
    g.SetChartLength(4);
    g.Plots(3).ChartXvsY(c.x, c.y);
    EXPECT_EQ(g.Plots(3).PointCount(), 4);  // the oldest point dropped
    g.SetChartLength(2);
    g.Plots(4).ChartXvsY(c.x, c.y);
    EXPECT_EQ(g.Plots(4).PointCount(), 2);
    g.Cursors(1).SetXPosition(0);
    EXPECT_EQ(g.Cursors(1).XPosition(), 10);  // plot 1 has none: the first plot with points
    // The picture drawn holds what each plot holds: the stored elements, the newest of a chart.
    g.Redraw();
    const int64_t drawn[] = {0, 1, 4, 2};
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(g.Plots(p).DrawnPointCount(), drawn[p - 1]) << p;
}

TEST_F(Graph, RectangleZoomSetsTheTimeAxisAndFinishes) {
    int finished = 0;
    QObject::connect(&g, &CWGraph::ZoomFinished, [&] { ++finished; });
    const QPoint a = g.PixelOf(200, 50), b = g.PixelOf(600, 20);
    g.SetTrackMode(1);
    Drag(a, b);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(g.Axes(1).Maximum(), 1000);
    g.SetTrackMode(7);
    Drag(a, b);
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(g.Axes(1).Minimum(), 200, 3);
    EXPECT_NEAR(g.Axes(1).Maximum(), 600, 3);
    // A click without a drag zooms nothing.
    Drag(b, b);
    EXPECT_EQ(finished, 1);
    // A first time after the last still gives an axis from the smaller to the larger.
    g.Axes(1).SetMinMax(900, 300);
    EXPECT_EQ(g.Axes(1).Minimum(), 300);
    EXPECT_EQ(g.Axes(1).Maximum(), 900);
}

TEST_F(Graph, CursorDragReportsMovesAndEnd) {
    Columns c = Make({100, 400, 700}, {"10", "20", "30"});
    g.Plots(1).PlotXvsY(c.x, c.y);
    g.Cursors(2).SetVisible(true);
    g.Cursors(2).SetXPosition(300);
    std::vector<std::pair<int, bool>> moves;
    double lastX = 0;
    QObject::connect(&g, &CWGraph::CursorMoved, [&](int i, double x, double, bool tracking) {
        moves.push_back({i, tracking});
        lastX = x;
    });
    g.SetTrackMode(1);
    Drag(g.PixelOf(300, 50), g.PixelOf(500, 50));
    EXPECT_TRUE(moves.empty());
    g.SetTrackMode(2);
    Drag(g.PixelOf(300, 50), g.PixelOf(500, 50));
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), std::make_pair(2, false));
    EXPECT_EQ(moves.front(), std::make_pair(2, true));
    EXPECT_NEAR(g.Cursors(2).XPosition(), 500, 3);
    // The value cursor snaps while dragged.
    moves.clear();
    g.Cursors(2).SetVisible(false);
    g.Cursors(1).SetVisible(true);
    g.Cursors(1).SetXPosition(400);
    Drag(g.PixelOf(400, 50), g.PixelOf(650, 50));
    EXPECT_EQ(moves.back().first, 1);
    EXPECT_EQ(lastX, 700);
    EXPECT_EQ(g.Cursors(1).PointIndex(), 3);
}

TEST_F(Graph, KeyCodeIsWritable) {
    std::vector<int> keys;
    QObject::connect(&g, &CWGraph::KeyPressed, [&](int16_t& k) {
        keys.push_back(k);
        k = 0;
    });
    for (int key : {Qt::Key_Escape, Qt::Key_A}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(Surface(), &e);
    }
    EXPECT_EQ(keys, (std::vector<int>{27, 'A'}));
}

TEST_F(Graph, PictureShowsTheAreaColour) {
    g.SetPlotAreaColor(0x0000FF);  // red, as &HBBGGRR
    g.SetGraphFrameColor(0x00FF00);
    const QImage img = g.ControlImage();
    ASSERT_EQ(img.size(), QSize(800, 500));
    EXPECT_EQ(img.pixelColor(400, 250), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(2, 2), QColor(0, 255, 0));
    EXPECT_EQ(g.GraphFrameColor(), 0x00FF00);
}

TEST_F(Graph, PlotsDrawnTogetherOnTheScreenMatchThemDrawnOneByOne) {
    // Nine plots of many points a column, crossing each other, one with a gap: the screen
    // draws them together in strips on several threads; the control's picture, as captures
    // and prints take it, draws them one by one.
    g.resize(1000, 600);
    g.SetPlotAreaColor(0);
    g.SetGraphFrameColor(0x404040);
    const int n = 20000;
    std::vector<DateTime> times(n);
    std::vector<std::vector<std::string>> texts(9, std::vector<std::string>(n));
    for (int i = 0; i < n; ++i) {
        times[static_cast<size_t>(i)] = i;
        for (int p = 0; p < 9; ++p) {
            const int v = (i * (37 + 11 * p) + p * 5) % 97;  // a column spans most of it
            texts[static_cast<size_t>(p)][static_cast<size_t>(i)] =
                p == 3 && i > n / 3 && i < n / 2 ? "x" : std::to_string(v);
        }
    }
    std::vector<Columns> cols(9);
    for (int p = 0; p < 9; ++p) {
        Columns& c = cols[static_cast<size_t>(p)];
        c.x.Redim(n);
        c.y.Redim(n);
        for (int i = 0; i < n; ++i) {
            c.x.Set(i + 1, times[static_cast<size_t>(i)]);
            c.y.Append(texts[static_cast<size_t>(p)][static_cast<size_t>(i)]);
        }
        g.Plots(p + 1).SetLineColor(0x102030 * static_cast<VbColor>(p + 1));
        g.Plots(p + 1).SetYAxis(3);
        g.Plots(p + 1).PlotXvsY(c.x, c.y);
    }
    g.Axes(1).SetMinMax(0, n - 1);
    g.Axes(3).SetMinMax(-5, 105);
    g.Redraw();
    const QImage screen = Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage alone = g.ControlImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), alone.size());
    // The time labels below the plot area are left out: the screen draws them from a cache.
    int differ = 0, lit = 0;
    for (int y = 0; y < screen.height() - 30; ++y)
        for (int x = 0; x < screen.width(); ++x) {
            differ += screen.pixel(x, y) != alone.pixel(x, y);
            lit += screen.pixel(x, y) != QColor(0, 0, 0).rgb();
        }
    EXPECT_GT(lit, 100000);  // the plots are there
    EXPECT_EQ(differ, 0);
}

// The pixels of a picture in one colour, inside a rectangle.
std::vector<QPoint> Painted(const QImage& img, QColor color, const QRect& inside) {
    std::vector<QPoint> out;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (img.pixelColor(x, y) == color) out.push_back({x, y});
    return out;
}

// How many pixels of `a` have no pixel of `b` within one pixel of them.
size_t FartherThanOnePixel(const std::vector<QPoint>& a, const std::vector<QPoint>& b) {
    return static_cast<size_t>(std::count_if(a.begin(), a.end(), [&](const QPoint& p) {
        return std::none_of(b.begin(), b.end(), [&](const QPoint& q) {
            return std::abs(p.x() - q.x()) <= 1 && std::abs(p.y() - q.y()) <= 1;
        });
    }));
}

// How many pixels are in one of the two sets and not in the other (both in the same order).
size_t Unlike(const std::vector<QPoint>& a, const std::vector<QPoint>& b) {
    auto before = [](const QPoint& p, const QPoint& q) {
        return p.y() != q.y() ? p.y() < q.y() : p.x() < q.x();
    };
    std::vector<QPoint> d;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(d),
                                  before);
    return d.size();
}

TEST_F(Graph, WidePlotsAreThePenLaidDownColumnByColumn) {
    // Two plots of flat runs, steep edges and a slope, each point well inside the plot area.
    g.SetPlotAreaColor(0);
    g.SetGraphFrameColor(0);
    for (int a = 1; a <= 3; ++a) g.Axes(a).SetMajorTickColor(0);  // grid lines out of sight
    const std::vector<DateTime> times{100, 300, 301, 500, 520, 700, 900};
    const std::vector<const char*> highValues{"60", "60", "90", "90", "55", "55", "85"};
    const std::vector<const char*> lowValues{"10", "40", "40", "15", "15", "35", "35"};
    Columns high = Make(times, highValues);
    Columns low = Make(times, lowValues);
    g.Plots(1).PlotXvsY(high.x, high.y);
    g.Plots(2).PlotXvsY(low.x, low.y);
    g.Plots(1).SetLineColor(0x0000FF);  // red, as &HBBGGRR
    g.Plots(2).SetLineColor(0x00FF00);
    // And one of many points a column between them, drawn from its envelope.
    const int n = 20000;
    Columns dense;
    dense.x.Redim(n);
    dense.y.Redim(n);
    for (int i = 0; i < n; ++i) {
        dense.x.Set(i + 1, 100 + i / 25);
        dense.y.Append(std::to_string(43 + i * 37 % 7));
    }
    g.Plots(3).SetYAxis(3);
    g.Plots(3).PlotXvsY(dense.x, dense.y);
    g.Plots(3).SetLineColor(0xFF0000);
    // Plot coordinates to pixels as the axes map them, from the corners of the plot area.
    const QPoint origin = g.PixelOf(0, 0), corner = g.PixelOf(1000, 100);
    auto pixels = [&](const std::vector<const char*>& values) {
        std::vector<PlotPoint> p;
        for (size_t i = 0; i < times.size(); ++i)
            p.push_back(
                {static_cast<double>(times[i]) / 1000.0 * (corner.x() - origin.x()) + origin.x(),
                 origin.y() - std::atof(values[i]) / 100.0 * (origin.y() - corner.y())});
        return p;
    };
    const std::vector<PlotPoint> highPx = pixels(highValues), lowPx = pixels(lowValues);
    const QRect area(QPoint(origin.x() + 1, corner.y() + 1),
                     QPoint(corner.x() - 1, origin.y() - 1));
    const QSize size = g.size();
    for (int width : {2, 3}) {
        SCOPED_TRACE(width);
        for (int p = 1; p <= 3; ++p) g.Plots(p).SetLineWidth(width);
        g.Redraw();
        const QImage screen = Surface()->grab().toImage();
        const QImage capture = g.ControlImage();
        struct Plot {
            const std::vector<PlotPoint>& at;
            QColor color;
        } plots[] = {{highPx, QColor(255, 0, 0)}, {lowPx, QColor(0, 255, 0)}};
        for (const Plot& plot : plots) {
            // What the wide pen covers, column by column.
            std::vector<PixelSpan> spans;
            WideLineSpans(plot.at.data(), plot.at.size(), width, 0, 0, size.width(), size.height(),
                          spans);
            QImage columns(size, QImage::Format_RGB32);
            columns.fill(Qt::black);
            for (const PixelSpan& s : spans)
                for (int x = s.x0; x < s.x1; ++x)
                    for (int y = s.top; y <= s.bottom; ++y) columns.setPixelColor(x, y, plot.color);
            // Qt's own stroke of the same points with the same pen.
            QImage stroke(size, QImage::Format_RGB32);
            stroke.fill(Qt::black);
            {
                QPainter painter(&stroke);
                painter.setPen(QPen(plot.color, width));
                std::vector<QPointF> line;
                for (const PlotPoint& q : plot.at) line.push_back({q.x, q.y});
                painter.drawPolyline(line.data(), static_cast<int>(line.size()));
            }
            const std::vector<QPoint> expected = Painted(columns, plot.color, area);
            const std::vector<QPoint> qt = Painted(stroke, plot.color, area);
            ASSERT_GT(expected.size(), 1000u);
            EXPECT_EQ(Unlike(Painted(screen, plot.color, area), expected), 0u);
            EXPECT_EQ(Unlike(Painted(capture, plot.color, area), expected), 0u);
            // Within one pixel of Qt's stroke, both ways.
            EXPECT_EQ(FartherThanOnePixel(expected, qt), 0u);
            EXPECT_EQ(FartherThanOnePixel(qt, expected), 0u);
        }
        // The screen, in strips on several threads, and the picture alike.
        const QColor blue(0, 0, 255);
        const std::vector<QPoint> band = Painted(capture, blue, area);
        EXPECT_GT(band.size(), 5000u);
        EXPECT_EQ(Unlike(Painted(screen, blue, area), band), 0u);
    }
}

TEST_F(Graph, AnnotationCaptionsStayWholeBesideTheirCursorLine) {
    g.SetPlotAreaColor(0);
    g.SetGraphFrameColor(0);
    CWCursor& cursor = g.Cursors(1);
    cursor.SetColor(0xFF0000);  // blue, as &HBBGGRR
    cursor.SetVisible(true);
    CWAnnotation& a = g.Annotations(1);
    a.SetCaptionColor(0x00FFFF);  // yellow
    a.SetCaption("  2024-03-05 10:00:00");
    a.SetVisible(true);
    // The caption's pixels and the column of the cursor line in the control's picture.
    struct Ink {
        int count = 0, left = INT_MAX, right = -1, line = -1;
    };
    auto ink = [&](double x, double y) {
        cursor.SetXPosition(x);
        a.SetCaptionPosition(x, y);
        const QImage img = g.ControlImage();
        Ink k;
        int lineCount = 0;
        for (int px = 0; px < img.width(); ++px) {
            int blue = 0;
            for (int py = 0; py < img.height(); ++py) {
                const QColor c = img.pixelColor(px, py);
                if (c.red() > 100 && c.green() > 100 && c.blue() < 100) {
                    ++k.count;
                    k.left = std::min(k.left, px);
                    k.right = std::max(k.right, px);
                }
                blue += c.blue() > 200 && c.red() < 60;
            }
            if (blue > lineCount) {
                lineCount = blue;
                k.line = px;
            }
        }
        return k;
    };
    const Ink middle = ink(500, 50);
    ASSERT_GT(middle.count, 50);
    EXPECT_GT(middle.left, middle.line + 1);
    struct Case {
        const char* where;
        double x, y;
    } cases[] = {{"right edge", 990, 50}, {"top", 500, 99}, {"top right", 995, 99.5}};
    for (const Case& c : cases) {
        const Ink k = ink(c.x, c.y);
        EXPECT_GT(k.count, middle.count * 9 / 10) << c.where;  // not cut off by the plot area
        EXPECT_TRUE(k.left > k.line + 1 || k.right < k.line - 1) << c.where;
    }
}

TEST(Slide, ValueChangedAlsoWhenSet) {
    test::App();
    CWSlide s;
    s.Axis().SetMinMax(1000, 5000);
    std::vector<double> values;
    QObject::connect(&s, &CWSlide::ValueChanged, [&](int pointer, double v) {
        EXPECT_EQ(pointer, 0);
        values.push_back(v);
    });
    s.SetValue(2000);
    s.SetValue(2000);
    s.SetValue(0);  // outside the range: kept as set, the thumb rests at the start
    EXPECT_EQ(values, (std::vector<double>{2000, 0}));
    EXPECT_EQ(s.Value(), 0);
}

}  // namespace
}  // namespace tv
