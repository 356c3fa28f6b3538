// Commands chosen while a large CSV file loads into a set that showed another file, or while the
// merge window combines its files: chosen from a window event that the load lets run, each
// waits for the load and then acts on the file loaded, as when chosen with nothing loading;
// meanwhile the main window shows the hourglass.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <cctype>
#include <functional>

#include "cmd_print.h"
#include "cwgraph.h"
#include "cwslide.h"
#include "datetime.h"
#include "fpspread.h"
#include "frmDataDigital_1.h"
#include "frmDataDigital_3.h"
#include "frmDataGraph_1.h"
#include "frmDataGraph_3.h"
#include "printing.h"
#include "printpage.h"
#include "test_files.h"
#include "vbcontrols.h"
#include "viewer_fixture.h"

using namespace tv;

class LoadCommandsTest;

namespace {

// Enough records for the load to let window events run between its blocks.
constexpr int kRecords = 1000000;
const DateTime kBigFirst = MakeDateTime(2024, 5, 1, 0, 0, 0);

struct Case {
    const char* command;
    void (*check)(LoadCommandsTest&);  // what it did once the load had ended
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.command;
}

}  // namespace

class LoadCommandsTest : public test::ViewerTest, public ::testing::WithParamInterface<Case> {
  public:
    static void SetUpTestSuite() {
        bigDir_ = new QTemporaryDir;
        bigPath_ =
            test::WriteFile(bigDir_->filePath("BIG.csv"),
                            QByteArray::fromStdString(test::CountingCsv(kBigFirst, kRecords)));
    }
    static void TearDownTestSuite() {
        delete bigDir_;
        bigDir_ = nullptr;
    }

    void SetUp() override {
        ViewerTest::SetUp();
        SetDocumentOpener([this](const QString& path) { opened.push_back(path); });
        // A dialog shown modally is noted, with whether the load had ended, and closed.
        QObject::connect(&modalWatch_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            const bool loaded =
                FilePath(1) == bigPath_ && RecCount(1) == kRecords && G().Frame1->isHidden();
            modals << QString(modal->metaObject()->className()) +
                          (loaded ? " after the load" : " during the load");
            modal->close();
        });
        modalWatch_.start(0);
    }
    void TearDown() override {
        modalWatch_.stop();
        SetDocumentOpener({});
        ViewerTest::TearDown();
    }

    using ViewerTest::Main;
    frmDataGraph_1& G() { return *Main().Graph(1); }
    frmDataGraph_3& Merge() { return *dynamic_cast<frmDataGraph_3*>(frmObject(3)); }
    // The graph window whose state State() shows.
    frmDataGraph_1& W() { return watched_ == 3 ? Merge() : *Main().Graph(watched_); }
    QImage Picture() { return PictureBox(G().PicPrint).Image(); }
    QString Shot() { return Dir() + "shot.bmp"; }
    QString Pdf() { return Dir() + "page.pdf"; }

    // What a command can change at once, as text to compare.
    QString State() {
        QStringList s;
        for (int b = 1; b <= 15; ++b) s << QString("button %1 %2").arg(b).arg(ToolOn(b));
        for (const char* m : {"MF_Open", "MF_FileInfo", "MF_Print", "MF_Preview", "M_TimeAxis",
                              "M_View", "M_YGrid", "M_XGrid", "M_Window", "M_DisplaySet"})
            s << QString("%1 %2").arg(m).arg(Main().Menu(m).Enabled());
        for (const char* m : {"MW_Dis(1)", "MW_Dis(2)"})
            s << QString("%1 checked %2").arg(m).arg(Main().Menu(m).Checked());
        s << "panel " + Main().StatusPanel1() << QString("set %1").arg(frmNo) << LangCode;
        for (QMdiSubWindow* sub : Main().MdiArea()->subWindowList())
            if (sub->isVisible()) s << "shown " + sub->widget()->objectName();
        if (QMdiSubWindow* active = Main().MdiArea()->activeSubWindow())
            s << "active " + active->widget()->objectName();
        CWGraph& g = *W().CWGraph1;
        for (int i = 0; i <= 4; ++i) s << "code " + W().Label3(i)->Caption();
        s << QString("preview %1 legend %2")
                 .arg(W().PicPrint->isVisible())
                 .arg(W().Show_Legend->isVisible());
        s << QString("frame %1 track %2 width %3 scroller %4 zoom %5")
                 .arg(g.GraphFrameColor())
                 .arg(g.TrackMode())
                 .arg(g.Plots(1).LineWidth())
                 .arg(W().CWSlide7->isVisible())
                 .arg(ZoomCount(watched_));
        for (int a : {1, 3})
            s << QString("axis %1: %2..%3 /%4")
                     .arg(a)
                     .arg(g.Axes(a).Minimum())
                     .arg(g.Axes(a).Maximum())
                     .arg(g.Axes(a).MajorDivisions());
        s << QString("messages %1 dialogs %2 opened %3")
                 .arg(RecordedMsgBoxes().size())
                 .arg(CommonDialog::Shown().size())
                 .arg(opened.size());
        s << modals << QDir(Dir()).entryList({"*.bmp", "*.pdf"}, QDir::Files);
        return s.join("\n");
    }
    bool ToolOn(int b) { return Main().ToolButton(b).Enabled(); }

    // As the user chooses it: the window menu's entries by their menu item, the other commands
    // as their menu item or tool button runs them.
    void Choose(const QString& command) {
        if (command.startsWith("MW_Dis"))
            Main().Menu(command).Action()->trigger();
        else
            Main().Click(command);
    }
    // From a window event while busy is true, once: the viewer shows the hourglass, and the
    // command changes nothing until the load has ended.
    void ChooseWhile(QTimer& events, bool& chosen, const QString& command,
                     const std::function<bool()>& busy) {
        QObject::connect(&events, &QTimer::timeout, [&, command, busy] {
            if (chosen || !busy()) return;
            chosen = true;
            EXPECT_EQ(Main().cursor().shape(), Qt::WaitCursor);
            const QString before = State();
            Choose(command);
            EXPECT_EQ(State(), before) << "the command acted during the load";
        });
        events.start(0);
    }

    // Sets 1 and 2 show small files, set 1 current with its time axis zoomed and the first Y
    // axis set by hand; then the large file loads into set 1, and the command is chosen from a
    // window event while the load lets them run.
    void ChooseDuringTheLoad(const QString& command) {
        const QDateTime start(QDate(2024, 3, 5), QTime(10, 0));
        Open(test::WriteFile(Dir() + "a.csv", test::DataCsv("QUL4300", "", 6, 50, start, 10)));
        Open(test::WriteFile(Dir() + "b.csv", test::DataCsv("QUL4300", "", 6, 50, start, 10)));
        Main().MW_Dis_Click(1);
        QApplication::processEvents();
        ASSERT_EQ(frmNo, 1);
        G().CWGraph1->Axes(1).SetMinMax(static_cast<double>(TimeFirst(1)) + 60,
                                        static_cast<double>(TimeFirst(1)) + 120);
        ZoomCount(1) = 1;
        G().CWGraph1->Axes(3).SetMinMax(1, 2);
        CommonDialog::Shown().clear();

        bool chosen = false;
        QTimer events;
        // The busy panel shows while the records are read.
        ChooseWhile(events, chosen, command, [this] { return !G().Frame1->isHidden(); });
        std::deque<CommonDialog::Answer> answers{{bigPath_}};
        if (command == "MF_Print") answers.push_back({"", -1, 1, 1, Pdf()});
        if (command == "MF_SnippingTool") answers.push_back({Shot()});
        if (command == "MF_Open") answers.push_back({""});
        CommonDialog::Script(answers);
        Main().Click("MF_Open");
        events.stop();
        QApplication::processEvents();
        ASSERT_TRUE(chosen) << "no window event ran during the load";

        // The set holds the file loaded, whole, and the viewer is no longer busy.
        EXPECT_EQ(FilePath(1), bigPath_);
        EXPECT_EQ(RecCount(1), kRecords);
        EXPECT_EQ(TimeFirst(1), kBigFirst);
        EXPECT_EQ(TimeLast(1), kBigFirst + kRecords - 1);
        EXPECT_EQ(G().CWGraph1->Plots(1).PointCount(), kRecords);
        EXPECT_NE(Main().cursor().shape(), Qt::WaitCursor);
    }

    // Set 1 shows a small file; the merge window combines a small channel file and the large
    // file, and the command is chosen from a window event while the combine lets them run.
    void ChooseDuringTheCombine(const QString& command) {
        const QString small = test::WriteFile(
            Dir() + "small.csv", QByteArray::fromStdString(test::CountingCsv(kBigFirst, 50)));
        Open(test::WriteFile(
            Dir() + "a.csv",
            test::DataCsv("QUL4300", "", 6, 50, QDateTime(QDate(2024, 3, 5), QTime(10, 0)), 10)));
        Main().Click("Tool_Merge");
        QApplication::processEvents();
        ASSERT_EQ(frmNo, 3);
        for (const QString& path : {small, bigPath_}) {
            CommonDialog::Script({{path}});
            Merge().Command1_Click(path == small ? 0 : 1);
        }
        CommonDialog::Shown().clear();
        watched_ = 3;

        bool chosen = false;
        QTimer events;
        ChooseWhile(events, chosen, command, [this] { return !Merge().Frame1->isHidden(); });
        CommonDialog::Script({{""}});
        Merge().file_open_Click();
        events.stop();
        QApplication::processEvents();
        ASSERT_TRUE(chosen) << "no window event ran during the combine";

        // The combine ended with the large file, whole, and the viewer is no longer busy.
        EXPECT_EQ(RecCount(3), kRecords);
        EXPECT_EQ(Merge().CWGraph1->Plots(4).PointCount(), kRecords);
        EXPECT_TRUE(Merge().Frame1->isHidden());
        EXPECT_NE(Main().cursor().shape(), Qt::WaitCursor);
    }

    // The page on the picture box is the page of the set as it stands now.
    void ExpectPageOfTheLoadedFile(PageKind kind) {
        const QImage made = Picture();
        PictureBox box(G().PicPrint);
        box.SetBackColor(box.BackColor());  // a clean page
        DrawPrintPage(G(), 1, kind);
        EXPECT_TRUE(Picture() == made) << "the page mixes two files";
    }

    std::vector<QString> opened;
    QStringList modals;

    static QTemporaryDir* bigDir_;
    static QString bigPath_;

  private:
    QTimer modalWatch_;
    int watched_ = 1;
};

QTemporaryDir* LoadCommandsTest::bigDir_ = nullptr;
QString LoadCommandsTest::bigPath_;

namespace {

// The export's answer, after the load, for a set of this size.
void ExpectTheExportTold(LoadCommandsTest&) {
    ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(RecordedMsgBoxes()[0].text, Lang.MDIFormText(9));
}

const Case kCases[] = {
    {"MF_Preview",
     [](LoadCommandsTest& t) {
         EXPECT_TRUE(t.G().PicPrint->isVisible());
         EXPECT_FALSE(t.Main().Menu("MF_Open").Enabled());
         t.ExpectPageOfTheLoadedFile(PageKind::Preview);
     }},
    {"MF_Print",
     [](LoadCommandsTest& t) {
         EXPECT_TRUE(QFileInfo(t.Pdf()).size() > 0);
         EXPECT_FALSE(t.G().PicPrint->isVisible());
         EXPECT_TRUE(t.Main().Menu("MF_Open").Enabled());
         t.ExpectPageOfTheLoadedFile(PageKind::Print);
     }},
    {"MF_SnippingTool",
     [](LoadCommandsTest& t) {
         EXPECT_TRUE(QFileInfo::exists(t.Shot()));
         EXPECT_EQ(t.opened, std::vector<QString>{t.Shot()});
     }},
    {"MF_Excel", ExpectTheExportTold},
    {"MF_FileInfo",
     [](LoadCommandsTest& t) {
         EXPECT_EQ(t.modals, QStringList{"tv::frmFileInfo after the load"});
     }},
    {"M_DisplaySet",
     [](LoadCommandsTest& t) {
         EXPECT_EQ(t.modals, QStringList{"tv::frmDataGraphSet after the load"});
     }},
    {"MT_DataFind",
     [](LoadCommandsTest& t) {
         EXPECT_EQ(t.modals, QStringList{"tv::frmDataFind after the load"});
     }},
    {"Tool_Style",
     [](LoadCommandsTest& t) {
         EXPECT_EQ(t.G().Label3(1)->Caption(), "0");
         EXPECT_EQ(t.G().CWGraph1->GraphFrameColor(), 0xE0E0E0);
     }},
    {"MV_Style_1", [](LoadCommandsTest& t) { EXPECT_EQ(t.G().Label3(1)->Caption(), "0"); }},
    {"MVL_Thick",
     [](LoadCommandsTest& t) {
         EXPECT_EQ(t.G().Label3(2)->Caption(), "2");
         EXPECT_EQ(t.G().CWGraph1->Plots(1).LineWidth(), 3);
     }},
    {"MY_Dense2",
     [](LoadCommandsTest& t) {
         EXPECT_EQ(t.G().Label3(3)->Caption(), "2");
         EXPECT_EQ(t.G().CWGraph1->Axes(3).MajorDivisions(), 30);
     }},
    {"MX_Dense2",
     [](LoadCommandsTest& t) {
         EXPECT_EQ(t.G().Label3(4)->Caption(), "2");
         EXPECT_EQ(t.G().CWGraph1->Axes(1).MajorDivisions(), 13);
     }},
    {"MV_ZoomIn", [](LoadCommandsTest& t) { EXPECT_EQ(t.G().CWGraph1->TrackMode(), 7); }},
    {"MV_ZoomOut",
     [](LoadCommandsTest& t) {
         EXPECT_EQ(t.G().CWGraph1->Axes(3).Minimum(), YRange(0));
         EXPECT_EQ(t.G().CWGraph1->Axes(3).Maximum(), YRange(1));
     }},
    {"Tool_Whole",
     [](LoadCommandsTest& t) {
         EXPECT_FALSE(t.G().CWSlide7->isVisible());
         EXPECT_EQ(t.G().CWGraph1->Axes(1).Minimum(), static_cast<double>(kBigFirst));
         EXPECT_EQ(t.G().CWGraph1->Axes(1).Maximum(),
                   static_cast<double>(kBigFirst + kRecords - 1));
     }},
    {"Tool_Table",
     [](LoadCommandsTest& t) {
         EXPECT_TRUE(t.Main().Table(1)->SubWindow()->isVisible());
         EXPECT_EQ(t.Main().Table(1)->fpSpread1->MaxRows(), kRecords);
     }},
    {"Tool_Merge",
     [](LoadCommandsTest& t) {
         ASSERT_TRUE(frmObject(3)->IsLoaded());
         EXPECT_EQ(frmNo, 3);
         // The tools and menus are those the merge window shows when its button is pressed
         // with nothing loading.
         const QString merged = t.State();
         EXPECT_FALSE(t.ToolOn(2));
         EXPECT_FALSE(t.Main().Menu("M_View").Enabled());
         frmObject(3)->Unload();
         QApplication::processEvents();
         t.Main().Click("Tool_Merge");
         QApplication::processEvents();
         EXPECT_EQ(t.State(), merged);
     }},
    {"MV_Language_ENG",
     [](LoadCommandsTest& t) {
         EXPECT_EQ(LangCode, "ENG");
         EXPECT_TRUE(t.G().Label4(0)->Caption().startsWith(Lang.FileinfoText(2) + " : "));
     }},
    {"MF_Open",
     [](LoadCommandsTest&) {
         // Its file dialog came after the load; cancelled, it leaves the set as it is.
         EXPECT_EQ(CommonDialog::Shown().size(), 2u);
         EXPECT_EQ(FilePath(1), LoadCommandsTest::bigPath_);
     }},
    {"MT_RelaTime",
     [](LoadCommandsTest& t) {
         EXPECT_EQ(t.G().Label3(0)->Caption(), "0");
         EXPECT_EQ(TotalSpan(1), kRecords - 1);
     }},
    {"MW_Dis(2)",
     [](LoadCommandsTest& t) {
         EXPECT_EQ(frmNo, 2);
         EXPECT_EQ(t.Main().MdiArea()->activeSubWindow(), t.Main().Graph(2)->SubWindow());
         EXPECT_FALSE(t.Main().Menu("MW_Dis(1)").Checked());
         EXPECT_TRUE(t.Main().Menu("MW_Dis(2)").Checked());
     }},
};

// Commands that the tools and menus offer while the merge window combines its files.
const Case kCombineCases[] = {
    {"MF_Open",
     [](LoadCommandsTest&) {
         // Its file dialog came after the combine; cancelled, it leaves set 3 as it is.
         EXPECT_EQ(CommonDialog::Shown().size(), 1u);
         EXPECT_EQ(RecCount(3), kRecords);
     }},
    {"MF_Excel", ExpectTheExportTold},
    {"Tool_Style",
     [](LoadCommandsTest& t) {
         EXPECT_EQ(t.Merge().Label3(1)->Caption(), "0");
         EXPECT_EQ(t.Merge().CWGraph1->GraphFrameColor(), 0xE0E0E0);
     }},
    {"Tool_Table",
     [](LoadCommandsTest&) {
         auto* table = dynamic_cast<frmDataDigital_3*>(frmDigital(3));
         ASSERT_TRUE(table);
         EXPECT_TRUE(table->SubWindow()->isVisible());
         EXPECT_EQ(table->fpSpread1(1)->MaxRows(), kRecords);
     }},
};

}  // namespace

TEST_P(LoadCommandsTest, ACommandChosenDuringALoadWaitsForIt) {
    ChooseDuringTheLoad(GetParam().command);
    GetParam().check(*this);
}

// A case's name as a test name.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.command;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Commands, LoadCommandsTest, ::testing::ValuesIn(kCases), CaseName);

class CombineCommandsTest : public LoadCommandsTest {};

// The merge window's combine, pressed while a file loads into set 1, waits for that load and
// then combines its files once; cleared meanwhile, it combines nothing.
class CombineDuringALoadTest : public LoadCommandsTest {
  protected:
    void PressCombineDuringTheLoad(bool clearMeanwhile) {
        const QString small = test::WriteFile(
            Dir() + "small.csv", QByteArray::fromStdString(test::CountingCsv(kBigFirst, 50)));
        Main().Click("Tool_Merge");
        QApplication::processEvents();
        for (int i : {0, 1}) {
            CommonDialog::Script({{small}});
            Merge().Command1_Click(i);
        }
        ASSERT_EQ(RecCount(3), 0);

        bool pressed = false;
        QTimer events;
        QObject::connect(&events, &QTimer::timeout, [&] {
            if (pressed || G().Frame1->isHidden()) return;
            pressed = true;
            Merge().file_open_Click();
            EXPECT_EQ(RecCount(3), 0) << "the combine read during the load";
            EXPECT_TRUE(Merge().Frame1->isHidden());
            if (clearMeanwhile) Merge().Command4_Click();
        });
        events.start(0);
        CommonDialog::Script({{bigPath_}});
        Main().Click("MF_Open");
        events.stop();
        ASSERT_TRUE(pressed) << "no window event ran during the load";
        EXPECT_EQ(RecCount(1), kRecords);

        QElapsedTimer waited;
        waited.start();
        while (RecCount(3) == 0 && waited.elapsed() < (clearMeanwhile ? 500 : 30000))
            QApplication::processEvents();
        EXPECT_EQ(RecCount(3), clearMeanwhile ? 0 : 50);
        EXPECT_TRUE(RecordedMsgBoxes().empty());
        EXPECT_EQ(RecCount(1), kRecords);
        EXPECT_EQ(FilePath(1), bigPath_);
    }
};

TEST_F(CombineDuringALoadTest, TheCombinePressedDuringALoadWaitsForIt) {
    PressCombineDuringTheLoad(false);
}

TEST_F(CombineDuringALoadTest, ACombineClearedWhileItWaitsDoesNotRun) {
    PressCombineDuringTheLoad(true);
}

TEST_P(CombineCommandsTest, ACommandChosenDuringACombineWaitsForIt) {
    ChooseDuringTheCombine(GetParam().command);
    GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(Commands, CombineCommandsTest, ::testing::ValuesIn(kCombineCases),
                         CaseName);
