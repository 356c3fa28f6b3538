// A data window closed and shown again is loaded afresh: its caption is the one its load or
// the open command gives it, and nothing of what it showed before its unload comes back.
#include <QAbstractButton>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include "cwgraph.h"
#include "cwslide.h"
#include "fpspread.h"
#include "frmDataDigital_1.h"
#include "frmDataDigital_3.h"
#include "frmDataGraph_1.h"
#include "frmDataGraph_3.h"
#include "test_files.h"
#include "viewer_fixture.h"

using namespace tv;

namespace {

bool InsideComposite(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const CWGraph*>(p) || qobject_cast<const CWSlide*>(p) ||
            qobject_cast<const fpSpread*>(p))
            return true;
    return false;
}

size_t PictureKey(const QPixmap& p) {
    const QImage image = p.toImage();
    return image.isNull() ? 0
                          : qHashBits(image.constBits(), static_cast<size_t>(image.sizeInBytes()));
}

QString GridLooks(const fpSpread& g) {
    QStringList heads;
    for (int c = 0; c <= g.MaxCols(); ++c) heads << g.GetText(c, 0);
    return QString("%1x%2 [%3] %4")
        .arg(g.MaxRows())
        .arg(g.MaxCols())
        .arg(heads.join('|'))
        .arg(g.MaxRows() > 0 && g.MaxCols() > 0 ? g.GetText(1, 1) : QString());
}

QString GraphLooks(CWGraph& g) {
    QStringList s;
    for (int a = 1; a <= 3; ++a)
        s << QString("axis%1 %2..%3 %4")
                 .arg(a)
                 .arg(g.Axes(a).Minimum(), 0, 'f', 0)
                 .arg(g.Axes(a).Maximum(), 0, 'f', 0)
                 .arg(g.Axes(a).FormatString());
    for (int p = 1; p <= 9; ++p)
        s << QString("plot%1 %2 %3").arg(p).arg(g.Plots(p).PointCount()).arg(g.Plots(p).Visible());
    for (int c = 1; c <= 5; ++c) s << QString("cursor%1 %2").arg(c).arg(g.Cursors(c).Visible());
    for (int a = 1; a <= 3; ++a)
        s << QString("note%1 %2 %3")
                 .arg(a)
                 .arg(g.Annotations(a).Visible())
                 .arg(g.Annotations(a).Caption());
    s << QString("track %1").arg(g.TrackMode());
    return s.join("; ");
}

// What a window shows: its caption and, for every named control, whether it shows, its text
// or picture, its colour, and the contents of graphs, scrollers and grids.
QStringList Looks(QWidget* window) {
    QStringList out{"caption " + window->windowTitle()};
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith("qt_") || InsideComposite(w, window)) continue;
        QString line = name + (w->isVisibleTo(window) ? " shown" : " hidden") +
                       (w->isEnabled() ? "" : " disabled");
        if (auto* l = qobject_cast<QLabel*>(w))
            line += " '" + l->text() + "' " + l->palette().color(QPalette::WindowText).name() +
                    QString(" picture %1").arg(PictureKey(l->pixmap()));
        if (auto* b = qobject_cast<QAbstractButton*>(w)) line += " '" + b->text() + "'";
        if (auto* f = qobject_cast<QGroupBox*>(w)) line += " '" + f->title() + "'";
        if (auto* g = qobject_cast<CWGraph*>(w)) line += " " + GraphLooks(*g);
        if (auto* s = qobject_cast<CWSlide*>(w))
            line += QString(" %1..%2 at %3")
                        .arg(s->Axis().Minimum(), 0, 'f', 0)
                        .arg(s->Axis().Maximum(), 0, 'f', 0)
                        .arg(s->Value(), 0, 'f', 0);
        if (auto* g = qobject_cast<fpSpread*>(w)) line += " " + GridLooks(*g);
        out << line;
    }
    return out;
}

class ReloadTest : public test::ViewerTest {
  protected:
    // A CSV file of the model with its channel line, 30 records a minute apart, as many values
    // per record as the model has.
    QString Csv(const QString& name, const QString& model, const QString& tag = "CH1") {
        const int values = model == "QUL4400" ? 9 : model == "QUL4300" ? 6 : 3;
        return test::WriteFile(
            Dir() + name,
            test::DataCsv(model, tag, values, 30, QDateTime(QDate(2024, 3, 5), QTime(10, 0)), 60));
    }
    void Button(int b) {
        Main().Toolbar_ButtonClick(b);
        QApplication::processEvents();
    }
    void WindowMenu(int k) {
        Main().Menu(QString("MW_Dis(%1)").arg(k)).Action()->trigger();
        QApplication::processEvents();
    }
    void CloseFrame(QMdiSubWindow* sub) {
        sub->close();
        QApplication::processEvents();
    }
    frmDataGraph_1& G(int k) { return *Main().Graph(k); }
    frmDataDigital_1& T(int k) { return *Main().Table(k); }
    frmDataGraph_3& M() { return *dynamic_cast<frmDataGraph_3*>(frmObject(3)); }
    // The caption as the user reads it: the frame's, and the main window's while maximised.
    void ExpectCaption(QMdiSubWindow* sub, const QString& caption, const char* where) {
        EXPECT_EQ(sub->widget()->windowTitle(), caption) << where;
        EXPECT_EQ(sub->windowTitle(), caption) << where;
        if (sub->isMaximized()) {
            EXPECT_EQ(Main().windowTitle(), "Tarvello - [" + caption + "]") << where;
        }
    }
    void ZoomTo(GraphWindowFace& w, int fromMinute, int toMinute) {
        const double t0 = static_cast<double>(MakeDateTime(2024, 3, 5, 10, 0, 0));
        w.CWGraph1->Axes(1).SetMinMax(t0 + 60 * fromMinute, t0 + 60 * toMinute);
        emit w.CWGraph1->ZoomFinished();
    }
};

// A table window shown after a new file came into its set, whether it stayed open meanwhile
// or was closed, takes the caption of its load; so does the frame it is shown in.
TEST_F(ReloadTest, TheTableWindowTakesTheCaptionOfItsLoad) {
    Open(Csv("one.csv", "QUL4300"));
    Open(Csv("all.csv", "QUL4200"));
    Button(8);
    ExpectCaption(T(2).SubWindow(), Lang.DigitalText(21) + "[" + Dir() + "all.csv]", "first");

    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "table closed" : "table left open");
        Button(7);
        const QString path = Csv(closed ? "b.csv" : "a.csv", "QUL4100");
        Open(path);
        ASSERT_EQ(FilePath(2), path);
        if (closed) {
            Button(8);
            CloseFrame(T(2).SubWindow());
            WindowMenu(2);
        }
        Button(8);
        ExpectCaption(T(2).SubWindow(), Lang.DigitalText(21) + "[" + path + "]", "shown again");
        Main().Click("MV_Language_ENG");
        ExpectCaption(T(2).SubWindow(), Lang.DigitalText(21) + "[" + path + "]", "English");
        Main().Click("MV_Language_KOR");
    }
}

// Closed while the other graph window is maximised, and opened into again: the frame shows
// the caption the open gives the window.
TEST_F(ReloadTest, AGraphWindowOpenedIntoAgainShowsTheCaptionOfTheOpen) {
    Open(Csv("one.csv", "QUL4100"));
    Open(Csv("two.csv", "QUL4200"));
    WindowMenu(1);
    CloseFrame(G(1).SubWindow());
    const QString zone = Csv("zone.csv", "QUL4400");
    Open(zone);
    ASSERT_EQ(FilePath(1), zone);
    ExpectCaption(G(1).SubWindow(), Lang.GraphText(11) + "[" + zone + "]", "opened again");
    EXPECT_EQ(G(1).Label4(0)->Caption(), Lang.FileinfoText(2) + " : " + G(1).Caption());
}

// The merge window after "Exit" starts from its design: its caption, no files, the axis and
// the scroller as built; a combine after it shows the whole range without the scroller.
TEST_F(ReloadTest, TheMergeWindowLoadedAgainStartsFromItsDesign) {
    Main().Click("Tool_Merge");
    QApplication::processEvents();
    const QStringList fresh = Looks(&M());
    const QString a = Csv("A.csv", "QUL4500"), b = Csv("B.csv", "QUL4500");
    auto combine = [&] {
        for (int i = 0; i <= 1; ++i) {
            CommonDialog::Script({{i == 0 ? a : b}});
            M().Command1_Click(i);
        }
        M().file_open_Click();
        QApplication::processEvents();
    };
    combine();
    ZoomTo(M(), 5, 10);
    ASSERT_FALSE(M().CWSlide7->isHidden());
    M().Command3_Click();
    QApplication::processEvents();

    Main().Click("Tool_Merge");
    QApplication::processEvents();
    ExpectCaption(M().SubWindow(), "CH ALL", "loaded again");
    EXPECT_EQ(Looks(&M()), fresh);

    combine();
    EXPECT_TRUE(M().CWSlide7->isHidden());
    EXPECT_EQ(M().CWGraph1->Axes(1).Minimum(), static_cast<double>(TimeFirst(3)));
}

// The window menu's entry of a closed graph window shows it loaded afresh, as it was before
// any file, and so is its table.
TEST_F(ReloadTest, TheWindowMenuShowsAClosedGraphWindowAsLoadedAfresh) {
    const QStringList freshGraph = Looks(&G(2));
    const QStringList freshTable = Looks(&T(2));
    Open(Csv("one.csv", "QUL4100"));
    Open(Csv("zone.csv", "QUL4400"));
    // Everything a user may leave behind in window 2: a zoom, a hidden plot, the range tool
    // with its result, a filled table.
    ZoomTo(G(2), 5, 10);
    G(2).Label_Click(3);
    G(2).Image1_Click(11);
    G(2).Command2_Click();
    Button(8);
    Button(7);
    CloseFrame(G(2).SubWindow());
    ASSERT_TRUE(FilePath(2).isEmpty());

    WindowMenu(2);
    ASSERT_TRUE(G(2).SubWindow()->isVisible());
    EXPECT_EQ(Looks(&G(2)), freshGraph);
    Button(8);
    ASSERT_TRUE(T(2).SubWindow()->isVisible());
    EXPECT_EQ(Looks(&T(2)), freshTable);
    // A language switch meanwhile re-texts it without the closed file.
    Main().Click("MV_Language_ENG");
    for (int i = 0; i <= 2; ++i) EXPECT_FALSE(G(2).Label4(i)->Caption().contains("zone")) << i;
    EXPECT_FALSE(G(2).Label4(1)->Caption().contains("QUL4400"));
    EXPECT_TRUE(G(2).Label(1)->Caption().isEmpty());
}

// Closing and showing the data windows in any order, with and without files, by frame, window
// menu, tool buttons and "Exit", switching the language in between and using the commands
// left enabled: every shown window's caption belongs to its set's file, a window shown without
// a file shows what a fresh one shows, and nothing fails.
class ActionOrderTest : public ReloadTest, public ::testing::WithParamInterface<const char*> {
  protected:
    bool Enabled(int button) { return Main().ToolButton(button).Enabled(); }
    bool CurrentHasFile() { return frmNo != 3 && !FilePath(frmNo).isEmpty(); }
    void Combine(const QString& a, const QString& b) {
        if (!M().IsLoaded()) return;
        for (int i = 0; i <= 1; ++i) {
            CommonDialog::Script({{i == 0 ? a : b}});
            M().Command1_Click(i);
        }
        M().file_open_Click();
        QApplication::processEvents();
    }
    void Menu(const char* name) {
        if (!Main().Menu(name).Enabled()) return;
        Main().Click(name);
        QApplication::processEvents();
    }
};

TEST_P(ActionOrderTest, NoWindowShowsWhatItShowedBeforeItsUnload) {
    // A window without a file looks as built, or, once the language was switched, as built
    // and re-texted in that language.
    std::vector<QWidget*> windows{&G(1), &G(2), &T(1), &T(2)};
    std::map<QWidget*, std::vector<QStringList>> fresh;
    for (QWidget* w : windows) fresh[w].push_back(Looks(w));
    for (const char* language : {"MV_Language_ENG", "MV_Language_KOR"}) {
        Main().Click(language);
        for (QWidget* w : windows) fresh[w].push_back(Looks(w));
    }
    const QString files[] = {Csv("one.csv", "QUL4100"), Csv("zone.csv", "QUL4400"),
                             Csv("A.csv", "QUL4500"), Csv("B.csv", "QUL4500", "")};
    int next = 0;
    auto act = [&](char c) {
        switch (c) {
            case 'o':
                Open(files[next++ % 2]);
                break;  // into the set the open chooses
            case 'g':
                CloseFrame(G(1).SubWindow());
                break;
            case 'G':
                CloseFrame(G(2).SubWindow());
                break;
            case 't':
                CloseFrame(T(1).SubWindow());
                break;
            case 'T':
                CloseFrame(T(2).SubWindow());
                break;
            case '1':
                Menu("MW_Dis(1)");
                break;
            case '2':
                Menu("MW_Dis(2)");
                break;
            case '6':
            case '7':
            case '8':
            case '9':
                if (Enabled(c - '0')) Button(c - '0');
                break;
            case '-':
                if (Enabled(11)) Button(11);
                break;  // zoom out
            case 'R':
                Menu("MT_RelaTime");
                break;
            case 'A':
                Menu("MT_AbsTime");
                break;
            case 'e':
                Menu("MV_Language_ENG");
                break;
            case 'k':
                Menu("MV_Language_KOR");
                break;
            // What the user leaves in a window with a file: a zoom, the range tool.
            case 'z':
                if (CurrentHasFile()) ZoomTo(G(frmNo), 3, 9);
                break;
            case 'r':
                if (CurrentHasFile()) G(frmNo).Image1_Click(11);
                break;
            case 'm':
                if (Enabled(14)) Button(14);
                break;
            case 'c':
                Combine(files[2], files[3]);
                break;
            case 'x':
                if (M().IsLoaded()) M().Command3_Click();
                QApplication::processEvents();
                break;
            case 'X':
                if (M().IsLoaded()) CloseFrame(M().SubWindow());
                break;
            default:
                break;
        }
    };
    const QString plan = GetParam();
    for (int step = 0; step < plan.size(); ++step) {
        const std::string where = plan.left(step + 1).toStdString();
        act(plan[step].toLatin1());
        EXPECT_TRUE(Main().statusBar()->currentMessage().isEmpty())
            << where << ": " << Main().statusBar()->currentMessage().toStdString();
        EXPECT_TRUE(RecordedMsgBoxes().empty())
            << where << ": " << RecordedMsgBoxes()[0].text.toStdString();
        RecordedMsgBoxes().clear();
        for (int k = 1; k <= 2; ++k) {
            for (QWidget* w : {static_cast<QWidget*>(&G(k)), static_cast<QWidget*>(&T(k))}) {
                auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
                if (!sub || !sub->isVisible()) continue;
                if (!FilePath(k).isEmpty()) {
                    EXPECT_TRUE(sub->windowTitle().contains(FilePath(k))) << where << " " << k;
                    continue;
                }
                const std::vector<QStringList>& asBuilt = fresh[w];
                EXPECT_NE(std::find(asBuilt.begin(), asBuilt.end(), Looks(w)), asBuilt.end())
                    << where << " " << w->objectName().toStdString() << "\n"
                    << Looks(w).join("\n").toStdString();
            }
        }
        if (M().IsLoaded()) {
            EXPECT_EQ(M().SubWindow()->windowTitle(), "CH ALL") << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Plans, ActionOrderTest,
                         ::testing::Values("o8zrg1o8Gt2eko7g9-6RA",
                                           "oo2z8TG1e89-6RAkm cxo8m cXgGm x",
                                           "o1g8o2zrGe1oo8tTk69R-mcxm xgG78",
                                           "oomcxz8tgoGo2e7rmcX9-6", "omcz9-x2o1R8gAG2eo8Tk"));

}  // namespace
