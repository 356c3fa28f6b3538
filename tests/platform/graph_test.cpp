#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "cwgraph.h"
#include "cwslide.h"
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
    g.Redraw();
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
