// One load at a time: an open, a time-axis switch, a CSV read or a combine asked for from a
// window event while a file loads or the merge window combines starts no second load.
#include <QTimer>
#include <functional>

#include "cmd_open.h"
#include "cmd_timeaxis.h"
#include "csvreader.h"
#include "cwgraph.h"
#include "frmDataGraph_1.h"
#include "frmDataGraph_3.h"
#include "test_files.h"
#include "vbcontrols.h"
#include "viewer_fixture.h"

using namespace tv;

namespace {

const QDateTime kStart(QDate(2024, 3, 5), QTime(10, 0));

// A second load asked for from inside the first, and what shows that it did not start.
struct Request {
    const char* what;
    std::function<void()> ask;
};

}  // namespace

class LoadGuardTest : public test::ViewerTest {
  protected:
    frmDataGraph_1& G() { return *Main().Graph(1); }
    frmDataGraph_3& Merge() { return *dynamic_cast<frmDataGraph_3*>(frmObject(3)); }
    QString File(const char* name, int records, int step) {
        return test::WriteFile(Dir() + name,
                               test::DataCsv("QUL4200", "CH1", 3, records, kStart, step));
    }

    // Every request, made once while the load runs; each must leave set 1's columns, the
    // dialogs shown and the time-axis mode as they are.
    std::function<void()> AskAll(const std::vector<Request>& requests, int& asked) {
        return [this, requests, &asked] {
            if (asked > 0) return;
            for (const Request& r : requests) {
                SCOPED_TRACE(r.what);
                const auto columns = DataRec(1).Time.Store();
                const size_t dialogs = CommonDialog::Shown().size();
                const QString mode = G().Label3(0)->Caption();
                r.ask();
                ++asked;
                EXPECT_EQ(DataRec(1).Time.Store(), columns) << "a second load read set 1";
                EXPECT_EQ(CommonDialog::Shown().size(), dialogs) << "an open began";
                EXPECT_EQ(G().Label3(0)->Caption(), mode) << "the time axis switched";
            }
        };
    }
    std::vector<Request> Requests(const QString& other) {
        return {
            {"open", [this] { MF_Open_Click(Main()); }},
            {"time-axis switch", [] { MT_RelaTime_Click(); }},
            {"CSV read", [this, other] { FuncReadCsvFile(*G().CWGraph1, other); }},
            {"CSV parse", [other] { FuncParseCsvData(other); }},
        };
    }
};

TEST_F(LoadGuardTest, NoSecondLoadStartsInsideAnOpenOrATimeAxisSwitch) {
    const QString second = File("second.csv", 30, 1), other = File("other.csv", 5, 60);
    Open(File("first.csv", 40, 10));
    Open(File("filler.csv", 10, 10));  // into set 2
    Main().MW_Dis_Click(1);
    QApplication::processEvents();
    ASSERT_EQ(frmNo, 1);
    struct Case {
        const char* load;
        const char* command;
        const char* mode;  // the time-axis mode after it
    } cases[] = {{"the open's", "MF_Open", "1"}, {"the time-axis switch's", "MT_RelaTime", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        int asked = 0;
        // The busy panel's text is written once the load has sized the set, before its parse.
        const QMetaObject::Connection busy =
            QObject::connect(G().Label6, &VbLabel::Change, AskAll(Requests(other), asked));
        CommonDialog::Script({{second}});
        Main().Click(c.command);
        QObject::disconnect(busy);
        QApplication::processEvents();
        ASSERT_EQ(asked, 4);
        // The load that ran is whole, and none of the requests came after it either.
        EXPECT_EQ(FilePath(1), second);
        EXPECT_EQ(RecCount(1), 30);
        EXPECT_EQ(G().Label3(0)->Caption(), c.mode);
    }
}

TEST_F(LoadGuardTest, NoSecondLoadStartsInsideACombine) {
    const QString other = File("other.csv", 5, 60);
    Open(File("first.csv", 40, 10));
    Main().Click("Tool_Merge");
    QApplication::processEvents();
    for (int i : {0, 1}) {
        CommonDialog::Script({{File(i == 0 ? "a.csv" : "b.csv", 20, 60)}});
        Merge().Command1_Click(i);
    }
    std::vector<Request> requests = Requests(other);
    // A second press of the combine while it runs is no second combine.
    requests.push_back({"combine", [this] { Merge().file_open_Click(); }});
    int asked = 0;
    // The combine lets window events run as soon as it reads.
    QTimer::singleShot(0, AskAll(requests, asked));
    Merge().file_open_Click();
    QApplication::processEvents();
    ASSERT_EQ(asked, 5);
    EXPECT_EQ(RecCount(3), 20);
    EXPECT_EQ(Merge().CWGraph1->Plots(4).PointCount(), 20);
    EXPECT_EQ(RecCount(1), 40);
}
