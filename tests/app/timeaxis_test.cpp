// The time-axis commands: each reads the set's file again by its kind.
#include <QFile>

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
    void Open(const QString& path) {
        CommonDialog::Script({{path}});
        Main().Click("MF_Open");
        QApplication::processEvents();
    }
    frmDataGraph_1& G() { return *Main().Graph(1); }
    CWAxis& X() { return G().CWGraph1->Axes(1); }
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
}
