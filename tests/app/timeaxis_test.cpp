// The time-axis commands: each reads the set's file again by its kind.
#include <QFile>
#include <QMdiSubWindow>

#include "../../tools/sampleformat.h"
#include "cwgraph.h"
#include "cwslide.h"
#include "frmDataGraph_1.h"
#include "test_files.h"
#include "viewer_fixture.h"

using namespace tv;
using tv::test::ViewerTest;

class TimeAxisTest : public ViewerTest {
  protected:
    QString Write(const QString& name, const QByteArray& bytes) {
        return test::WriteFile(Dir() + name, bytes);
    }
    static QByteArray Records(int n, int values, int step = 60) {
        QByteArray out;
        for (int r = 0; r < n; ++r) {
            const QDateTime t = QDateTime(QDate(2024, 3, 5), QTime(10, 0)).addSecs(r * step);
            out += t.toString("yyyy-MM-dd hh:mm:ss").toLatin1();
            for (int v = 1; v <= values; ++v) out += "," + QByteArray::number(v + r);
            out += "\r\n";
        }
        return out;
    }
    frmDataGraph_1& G() { return *Main().Graph(1); }
    CWAxis& X() { return G().CWGraph1->Axes(1); }

    static QByteArray Bytes(const std::string& s) {
        return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
    }
    // A LOG file of n records a minute apart with `values` values each.
    static QByteArray Log(const std::string& model, const std::string& tag, int values, int n) {
        std::string out = tvsamples::LogHeader(model, tag);
        for (int r = 0; r < n; ++r) {
            double v[9];
            for (int j = 0; j < values; ++j) v[j] = 20 + j + r % 5;
            tvsamples::AppendLogRecord(out, 60 * r, v, values);
        }
        return Bytes(out);
    }
    static QByteArray Dat(const std::string& model, int n) {
        tvsamples::DatSetup s;
        s.model = model;
        s.dateWord = tvsamples::DatDateWord(2024, 8, 5);
        s.timeWord = tvsamples::DatTimeWord(13, 45, 30);
        s.interval = 30;
        s.channel[0] = s.channel[1] = {1000, 0, 1};
        std::string out = tvsamples::DatHeader(s);
        for (int r = 0; r < n; ++r)
            tvsamples::AppendDatRecord(out, {9000, 0, 9000, 9000, 0}, {9000, 0, 9000, 9000, 0});
        return Bytes(out);
    }
    // The plots drawn inside the time axis's range, each told by a picture of it alone.
    std::vector<int> PlotsInRange() {
        CWGraph& g = *G().CWGraph1;
        std::vector<int> drawn;
        for (int p = 1; p <= 9; ++p) {
            for (int q = 1; q <= 9; ++q) g.Plots(q).SetVisible(q == p);
            g.Plots(p).SetLineColor(0x00FF00);
            const QImage img = g.ControlImage();
            int ink = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) ink += img.pixelColor(x, y) == Qt::green;
            if (ink > 20) drawn.push_back(p);
            g.Plots(p).SetLineColor(PlotColor(p));
        }
        for (int q = 1; q <= 9; ++q) g.Plots(q).SetVisible(true);
        return drawn;
    }
    void CloseSet1() {
        G().SubWindow()->close();
        QApplication::processEvents();
    }
};

TEST_F(TimeAxisTest, RelativeThenAbsolute) {
    const QString path = Write("t.csv", "; QUL4300\r\n;\r\n" + Records(100, 6));
    Open(path);
    ASSERT_EQ(RecCount(1), 100);
    Main().Click("MT_AbsTime");  // already absolute: nothing, not even a read
    EXPECT_EQ(G().Label3(0)->Caption(), "1");

    G().CWGraph1->Cursors(1).SetVisible(true);
    ZoomCount(1) = 3;
    Main().Click("MT_RelaTime");
    EXPECT_EQ(G().Label3(0)->Caption(), "0");
    EXPECT_TRUE(Main().Menu("MT_RelaTime").Checked());
    EXPECT_FALSE(Main().Menu("MT_AbsTime").Checked());
    EXPECT_EQ(TotalSpan(1), 99 * 60);
    EXPECT_EQ(X().FormatString(), "hhhh:nn:ss");
    EXPECT_DOUBLE_EQ(X().Minimum(), 0);
    EXPECT_DOUBLE_EQ(X().Maximum(), 99 * 60);
    EXPECT_DOUBLE_EQ(G().CWSlide7->Axis().Maximum(), 99 * 60);
    EXPECT_TRUE(G().CWSlide7->isHidden());
    EXPECT_EQ(ZoomCount(1), 0);
    EXPECT_FALSE(G().CWGraph1->Cursors(1).Visible());
    // The value cursor rests on records of the elapsed axis.
    G().CWGraph1->Cursors(1).SetXPosition(30 * 60);
    EXPECT_EQ(G().CWGraph1->Cursors(1).PointIndex(), 31);

    // A file changed on disk is shown with its new content.
    Write("t.csv", "; QUL4300\r\n;\r\n" + Records(40, 6, 10));
    Main().Click("MT_AbsTime");
    EXPECT_EQ(G().Label3(0)->Caption(), "1");
    EXPECT_EQ(RecCount(1), 40);
    EXPECT_EQ(X().FormatString(), "mm/dd hh:nn:ss");
    EXPECT_DOUBLE_EQ(X().Minimum(), static_cast<double>(TimeFirst(1)));
    EXPECT_DOUBLE_EQ(X().Maximum(), static_cast<double>(TimeLast(1)));
    EXPECT_EQ(TimeLast(1) - TimeFirst(1), 390);
}

TEST_F(TimeAxisTest, OneRecordAndNoRecord) {
    const QString path = Write("one.csv", "; QUL4200\r\n; CH1\r\n" + Records(1, 3));
    Open(path);
    Main().Click("MT_RelaTime");
    EXPECT_EQ(G().Label3(0)->Caption(), "0");
    EXPECT_EQ(TotalSpan(1), 0);
    Main().Click("MT_AbsTime");
    // The file lost its records: the relative switch stops and the set stays absolute.
    Write("one.csv", "; QUL4200\r\n; CH1\r\n");
    Main().Click("MT_RelaTime");
    EXPECT_EQ(G().Label3(0)->Caption(), "1");
    EXPECT_EQ(X().FormatString(), "mm/dd hh:nn:ss");  // absolute times in absolute texts
}

TEST_F(TimeAxisTest, RelativeTimesGoToThePlotsOfTheModel) {
    const QByteArray nine = Records(30, 9), three = Records(30, 3);
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<int> plots;
    } cases[] = {
        // First, on a set no earlier file sized all columns of: no tag, though the tag line
        // ends in a digit, is all channels.
        {"five.csv", "; QUL4500\r\n;5\r\n" + nine, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"all.csv", "; QUL4500\r\n;\r\n" + nine, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"tagged.csv", "; QUL4500\r\n; CH2\r\n" + three, {1, 2, 3}},
        // The four-value variant draws its fourth value, kept as MV2, as plot 4.
        {"20240805134530_R7.log", Log("QUL4100-R7", "", 4, 30), {1, 2, 3, 4}},
        {"QUL220.DAT", Dat("QUL220", 30), {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        Open(Write(c.name, c.bytes));
        ASSERT_EQ(RecCount(1), 30) << c.name;
        Main().Click("MT_RelaTime");
        ASSERT_EQ(G().Label3(0)->Caption(), "0") << c.name;
        EXPECT_EQ(PlotsInRange(), c.plots) << c.name;
        CloseSet1();
    }
}

TEST_F(TimeAxisTest, EachKindIsReadAgainWithItsReader) {
    // Each file shrinks on disk; only the reader of its kind reads the new count.
    const QString dat = Write("old.DAT", Dat("QUL210", 20));
    Open(dat);
    ASSERT_EQ(RecCount(1), 20);
    Write("old.DAT", Dat("QUL210", 7));
    Main().Click("MT_RelaTime");
    EXPECT_EQ(RecCount(1), 7);
    EXPECT_EQ(TotalSpan(1), 6 * 30);
    CloseSet1();

    // Any ending but the text and DAT ones is a LOG file.
    Open(Write("20240805134530_x.log", Log("QUL4300", "", 6, 20)));
    ASSERT_EQ(RecCount(1), 20);
    FilePath(1) = Write("20240805134530_x.bak", Log("QUL4300", "", 6, 9));
    Main().Click("MT_RelaTime");
    EXPECT_EQ(RecCount(1), 9);
    EXPECT_EQ(TotalSpan(1), 8 * 60);
}

TEST_F(TimeAxisTest, AFileGoneSinceTheOpenSwitchesOnTheRecordsHeld) {
    const QString moved = Dir() + "moved.csv";
    struct Case {
        const char* name;
        QByteArray bytes;
        bool renamed;  // else deleted
        std::vector<int> plots;
    } cases[] = {
        {"t.csv", "; QUL4300\r\n;\r\n" + Records(100, 6), true, {1, 2, 3, 4, 5, 6}},
        {"all.csv", "; QUL4500\r\n;\r\n" + Records(100, 9), false, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"20240805134530_x.log", Log("QUL4300", "", 6, 100), false, {1, 2, 3, 4, 5, 6}},
    };
    // As the user chooses them: the menu item checks itself before its command runs.
    const auto choose = [&](const char* item) { Main().Menu(item).Action()->trigger(); };
    const auto checks = [&] {
        return std::pair(Main().Menu("MT_AbsTime").Checked(), Main().Menu("MT_RelaTime").Checked());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(c.name, c.bytes);
        Open(path);
        ASSERT_EQ(RecCount(1), 100);
        const DateTime first = TimeFirst(1), last = TimeLast(1);
        ASSERT_GT(last, first);
        choose("MT_AbsTime");  // already absolute
        EXPECT_EQ(checks(), std::pair(true, false));
        if (c.renamed)
            ASSERT_TRUE(QFile::rename(path, moved));
        else
            ASSERT_TRUE(QFile::remove(path));

        choose("MT_RelaTime");
        EXPECT_EQ(G().Label3(0)->Caption(), "0");
        EXPECT_EQ(checks(), std::pair(false, true));
        EXPECT_EQ(RecCount(1), 100);
        EXPECT_EQ(TotalSpan(1), last - first);
        EXPECT_EQ(X().FormatString(), "hhhh:nn:ss");
        EXPECT_DOUBLE_EQ(X().Minimum(), 0);
        EXPECT_DOUBLE_EQ(X().Maximum(), static_cast<double>(last - first));
        EXPECT_EQ(PlotsInRange(), c.plots);

        choose("MT_AbsTime");
        EXPECT_EQ(G().Label3(0)->Caption(), "1");
        EXPECT_EQ(checks(), std::pair(true, false));
        EXPECT_EQ(RecCount(1), 100);
        EXPECT_EQ(X().FormatString(), "mm/dd hh:nn:ss");
        EXPECT_DOUBLE_EQ(X().Minimum(), static_cast<double>(first));
        EXPECT_DOUBLE_EQ(X().Maximum(), static_cast<double>(last));
        EXPECT_EQ(PlotsInRange(), c.plots);
        CloseSet1();
        QFile::remove(moved);
    }
}
