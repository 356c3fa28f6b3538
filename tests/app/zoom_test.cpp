// Zoom in and out of the current set: the stack of 20 levels, the scroller of the level shown,
// and the time axis of the current mode.
#include <QFile>

#include "cwgraph.h"
#include "cwslide.h"
#include "frmDataGraph_1.h"
#include "viewer_fixture.h"

using namespace tv;
using tv::test::ViewerTest;

class ZoomTest : public ViewerTest {
  protected:
    void SetUp() override {
        ViewerTest::SetUp();
        QByteArray text = "; QUL4400\r\n;\r\n";
        for (int r = 0; r < 5000; ++r) {
            text += QDateTime(QDate(2024, 3, 5), QTime(0, 0))
                        .addSecs(10 * r)
                        .toString("yyyy-MM-dd hh:mm:ss")
                        .toLatin1();
            for (int v = 1; v <= 9; ++v) text += "," + QByteArray::number(v * 10 + r % 50);
            text += "\r\n";
        }
        QFile f(Dir() + "z.csv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        CommonDialog::Script({{f.fileName()}});
        Main().Click("MF_Open");
        QApplication::processEvents();
        ASSERT_EQ(RecCount(1), 5000);
    }
    frmDataGraph_1& G() { return *Main().Graph(1); }
    CWAxis& X() { return G().CWGraph1->Axes(1); }
    // A rubber-band zoom to [lo, hi] as the graph reports it.
    void ZoomTo(double lo, double hi) {
        Main().Toolbar_ButtonClick(10);
        EXPECT_EQ(G().CWGraph1->TrackMode(), 7);
        X().SetMinMax(lo, hi);
        emit G().CWGraph1->ZoomFinished();
    }
    // Window d of 21 nested zooms, each narrower than the one before.
    double Lo(int d) const { return static_cast<double>(TimeFirst(1)) + 1000.0 * d; }
    double Hi(int d) const { return static_cast<double>(TimeLast(1)) - 900.0 * d; }
};

TEST_F(ZoomTest, TwentyOneNestedZoomsAndBack) {
    for (int d = 1; d <= 21; ++d) ZoomTo(Lo(d), Hi(d));
    EXPECT_EQ(ZoomCount(1), 20);
    EXPECT_DOUBLE_EQ(X().Minimum(), Lo(21));  // the 21st changes the view, records nothing
    G().CWGraph1->Axes(3).SetMinMax(5, 6);
    for (int d = 19; d >= 1; --d) {
        Main().Toolbar_ButtonClick(11);
        EXPECT_EQ(ZoomCount(1), d);
        EXPECT_DOUBLE_EQ(X().Minimum(), Lo(d)) << d;
        EXPECT_DOUBLE_EQ(X().Maximum(), Hi(d)) << d;
        EXPECT_DOUBLE_EQ(G().CWGraph1->Axes(3).Minimum(), YRange(0));
        // The scroller moves this level's window: its width and its last position.
        EXPECT_EQ(ZoomSpan(1), static_cast<int32_t>(Hi(d) - Lo(d))) << d;
        EXPECT_FALSE(G().CWSlide7->isHidden());
        EXPECT_DOUBLE_EQ(G().CWSlide7->Axis().Maximum(), TimeLast(1) - (Hi(d) - Lo(d))) << d;
        EXPECT_DOUBLE_EQ(G().CWSlide7->Value(), Lo(d));
    }
    G().CWSlide7->SetValue(Lo(1) + 500);  // the user moves the scroller
    EXPECT_DOUBLE_EQ(X().Maximum(), Lo(1) + 500 + (Hi(1) - Lo(1)));
    Main().Toolbar_ButtonClick(11);
    EXPECT_EQ(ZoomCount(1), 0);
    EXPECT_DOUBLE_EQ(X().Minimum(), static_cast<double>(TimeFirst(1)));
    EXPECT_DOUBLE_EQ(X().Maximum(), static_cast<double>(TimeLast(1)));
    EXPECT_TRUE(G().CWSlide7->isHidden());
    Main().Toolbar_ButtonClick(11);  // depth 0: only the Y axes
    EXPECT_DOUBLE_EQ(X().Maximum(), static_cast<double>(TimeLast(1)));
}

TEST_F(ZoomTest, RelativeSwitchEmptiesTheStackAndZoomOutKeepsElapsedTime) {
    ZoomTo(Lo(1), Hi(1));
    ZoomTo(Lo(2), Hi(2));
    Main().Click("MT_RelaTime");
    EXPECT_EQ(ZoomCount(1), 0);
    Main().Toolbar_ButtonClick(11);
    EXPECT_DOUBLE_EQ(X().Minimum(), 0);
    EXPECT_DOUBLE_EQ(X().Maximum(), static_cast<double>(TotalSpan(1)));

    ZoomTo(1000, 3000);
    ZoomTo(1500, 2500);
    Main().Toolbar_ButtonClick(11);
    EXPECT_DOUBLE_EQ(X().Minimum(), 1000);
    EXPECT_FALSE(G().CWSlide7->isHidden());
    EXPECT_DOUBLE_EQ(G().CWSlide7->Axis().Maximum(), static_cast<double>(TotalSpan(1)) - 2000);
    G().CWSlide7->SetValue(0);  // fully left: back at the start of the data
    EXPECT_DOUBLE_EQ(X().Minimum(), 0);
    EXPECT_DOUBLE_EQ(X().Maximum(), 2000);
    Main().Toolbar_ButtonClick(11);
    EXPECT_DOUBLE_EQ(X().Minimum(), 0);
    EXPECT_DOUBLE_EQ(X().Maximum(), static_cast<double>(TotalSpan(1)));
    EXPECT_TRUE(G().CWSlide7->isHidden());
}

TEST_F(ZoomTest, ARestoredLevelShowsTheAxisEndsItWasZoomedTo) {
    // A rubber band ends between whole seconds; the level restored shows those very ends, so
    // the ticks between them read as they did.
    for (const bool absolute : {true, false}) {
        SCOPED_TRACE(absolute);
        if (!absolute) Main().Click("MT_RelaTime");
        const double base = absolute ? static_cast<double>(TimeFirst(1)) : 0;
        const double lo = base + 1234.37, hi = base + 20000.81;
        ZoomTo(lo, hi);
        ZoomTo(lo + 100.5, hi - 100.25);
        Main().Toolbar_ButtonClick(11);
        EXPECT_EQ(ZoomCount(1), 1);
        EXPECT_DOUBLE_EQ(X().Minimum(), lo);
        EXPECT_DOUBLE_EQ(X().Maximum(), hi);
    }
}

TEST_F(ZoomTest, EscapeLeavesZoomModeArmed) {
    Main().Toolbar_ButtonClick(10);
    EXPECT_EQ(G().cursor().shape(), Qt::SizeHorCursor);
    int16_t key = 27;
    emit G().CWGraph1->KeyPressed(key);
    EXPECT_EQ(G().CWGraph1->TrackMode(), 7);
    EXPECT_EQ(G().cursor().shape(), Qt::ArrowCursor);
}
