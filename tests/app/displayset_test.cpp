// The display settings: start from memory, columns by model, the scale check, colour choice,
// defaults, cancel and apply (memory, graph windows, settings file).
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "cwgraph.h"
#include "frmDataGraphSet.h"
#include "frmDataGraph_1.h"
#include "profile.h"
#include "settings.h"
#include "viewer_fixture.h"

using namespace tv;
using tv::test::ViewerTest;

namespace {

// Runs act on the display-settings dialog that open() shows modally, and closes it after;
// false when no dialog opened.
bool WithModal(const std::function<void()>& open,
               const std::function<void(frmDataGraphSet&)>& act) {
    // The single-shot timer fires inside the modal loop that open() starts, finds the dialog, runs
    // act, and rejects the dialog if it is still shown so that open() can return.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        // Any other modal widget gives null and counts as no dialog.
        auto* d = qobject_cast<frmDataGraphSet*>(QApplication::activeModalWidget());
        if (!d) return;
        seen = true;
        act(*d);
        // act may already have closed the dialog, through apply or cancel; reject only closes one
        // still visible.
        if (d->isVisible()) d->reject();
    });
    open();
    // When open() showed no modal dialog, the timer fires here instead and finds nothing, so seen
    // is settled before it is returned.
    QApplication::processEvents();
    return seen;
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    // An unreadable file gives empty bytes, which the isEmpty check in
    // DefaultsThenCancelChangesNothing catches.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Slot k starts at kStartColor + k, so every slot differs from its default and from every other
// slot.
constexpr VbColor kStartColor = 0x123456;
// Indexed like the swatches: entries 1 to 9 are the plot defaults, and 10 to 12 are the
// temperature, output and time colours that DefaultsThenApplyWritesTheDefaults expects (0xFF =
// 255, 0x80FF = 33023, 0xFFFFFF = 16777215). Entry 0 is never read.
constexpr VbColor kDefaults[13] = {0,        0xFF,     0xFF00FF, 0xFFC0FF, 0xFF8080,
                                   0xFFFF80, 0xC0FFFF, 0xC00000, 0x80FFFF, 0xC0C000,
                                   0xFF,     0x80FF,   0xFFFFFF};

}  // namespace

class DisplaySetTest : public ViewerTest {
  protected:
    // Start colours unlike the defaults, so that what the dialog changes shows.
    std::vector<Setting> ExtraSettings() const override {
        std::vector<Setting> s;
        for (int k = 1; k <= 9; ++k)
            s.push_back({"Color", kPlotKeys[k - 1], QString::number(kStartColor + k)});
        // Temperature, output and time start at 7, 8 and 9, read back through swatches 10 to 12 in
        // TheDialogStartsFromMemory.
        s.push_back({"Color", "TEMP_Color", "7"});
        s.push_back({"Color", "OUTPUT_Color", "8"});
        s.push_back({"Color", "TIME_Color", "9"});
        // The seeded scale of -12.5 to 150 differs from the defaults of 0 to 300, so an apply or a
        // cancel shows in the axis range.
        s.push_back({"Color", "Min_PVZoom", "-12.5"});
        s.push_back({"Color", "Max_PVZoom", "150"});
        return s;
    }
    void SetUp() override {
        ViewerTest::SetUp();
        QFile f(Dir() + "one.csv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two header lines and two data rows with CRLF line ends, enough for the open to succeed.
        f.write("; QUL4100\r\n; CH1\r\n2024-08-05 10:00:00,1,2,3\r\n2024-08-05 10:01:00,4,5,6\r\n");
        f.close();
        // The scripted file dialog answers the open with this file's name.
        CommonDialog::Script({{f.fileName()}});
        Main().Click("MF_Open");
        // The open must make set 1 current, which the apply tests rely on.
        ASSERT_EQ(frmNo, 1);
        // Messages left from loading are cleared, so each test counts only its own.
        RecordedMsgBoxes().clear();
    }
    // Runs Form_Load without showing the dialog, so its handlers can be called directly with no
    // modal loop.
    std::unique_ptr<frmDataGraphSet> Loaded() {
        auto d = std::make_unique<frmDataGraphSet>(&Main());
        d->Form_Load();
        return d;
    }
    CWGraph& G(int k) { return *Main().Graph(k)->CWGraph1; }
    QString Saved(const char* key) {
        // Reads a key from the Color section of the settings file, "" when the key is missing.
        return GetPrivateProfileString("Color", key, "", 100, SettingsFile());
    }
    static constexpr const char* kPlotKeys[9] = {"Plots_Color_1", "Plots_Color_2", "Plots_Color_3",
                                                 "Plots_Color_4", "Plots_Color_5", "Plots_Color_6",
                                                 "Plots_Color_7", "Plots_Color_8", "Plots_Color_9"};
};

TEST_F(DisplaySetTest, TheDialogStartsFromMemory) {
    auto d = Loaded();
    EXPECT_EQ(d->windowTitle(), Lang.GraphSetText(1));
    EXPECT_EQ(d->Command1()->text(), Lang.GraphSetText(14));
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(d->Shape(k)->FillColor(), kStartColor + k) << k;
    EXPECT_EQ(d->Shape(10)->FillColor(), 7);
    EXPECT_EQ(d->Shape(11)->FillColor(), 8);
    EXPECT_EQ(d->Shape(12)->FillColor(), 9);
    EXPECT_EQ(d->PVZoom(0)->text(), "-12.5");
    EXPECT_EQ(d->PVZoom(1)->text(), "150");
}

TEST_F(DisplaySetTest, ColumnsFollowTheModel) {
    const VbArray<QString>& t = Lang.GraphSetText;
    struct Case {
        QString model;
        bool all;
        int offered;  // slots 1..offered are offered
        QString h1, h2, h3;
    };
    const Case cases[] = {
        {"QUL4100", false, 3, t(3), "", ""},
        {"QUL4100-R7", false, 4, t(3), "", ""},
        {"QUL4300", false, 6, t(3), t(4), ""},
        {"QUL220", false, 6, "CH1", "CH2", ""},
        {"QUL4400", false, 9, t(5), t(6), t(7)},
        {"QUL4500-R11", true, 9, "CH1 " + t(3), "CH2 " + t(3), "CH3 " + t(3)},
        {"QUL4500", false, 3, t(3), "", ""},
    };
    for (const Case& c : cases) {
        // The model and the all-channels flag are globals for set 1 that Form_Load reads; the same
        // model string offers 3 slots without the flag and 9 with it.
        ModelName(1) = c.model;
        AllChannels(1) = c.all;
        auto d = Loaded();
        for (int k = 1; k <= 9; ++k) {
            // A slot counts as offered only when both its swatch and its colour button are shown;
            // isVisibleTo works though the dialog itself is never shown.
            const bool offered =
                d->Shape(k)->isVisibleTo(d.get()) && d->Command3(k)->isVisibleTo(d.get());
            EXPECT_EQ(offered, k <= c.offered) << c.model.toStdString() << " slot " << k;
        }
        EXPECT_EQ(d->Label1(1)->text(), c.h1) << c.model.toStdString();
        // An empty expected heading means that label is not checked.
        if (!c.h2.isEmpty()) {
            EXPECT_EQ(d->Label1(2)->text(), c.h2) << c.model.toStdString();
        }
        if (!c.h3.isEmpty()) {
            EXPECT_EQ(d->Label1(14)->text(), c.h3) << c.model.toStdString();
        }
    }
}

TEST_F(DisplaySetTest, ScaleCheckOnLeavingAField) {
    struct Case {
        QString min, max;
        int left;
        bool refused;
        QString minAfter, maxAfter;
    };
    // left names the field being left, 0 for the minimum and 1 for the maximum. Equal bounds are
    // refused, and a refusal resets the field left to 0 or 500. Blank or partial entries pass,
    // 1.5.2 below 1.6 passes, and 1.7.2 above it is refused.
    const Case cases[] = {
        {"10", "10", 0, true, "0", "10"},           {"10", "10", 1, true, "10", "500"},
        {"600", "100", 1, true, "600", "500"},  // still in the wrong order after the reset
        {"", "300", 0, false, "", "300"},           {"-", "300", 0, false, "-", "300"},
        {"1.5.2", "1.6", 0, false, "1.5.2", "1.6"}, {"1.7.2", "1.6", 0, true, "0", "1.6"},
        {"-20", "-10", 1, false, "-20", "-10"},
    };
    const QString message = Lang.GraphSetText(13) + "/" + Lang.GraphSetText(12) + " Error";
    auto d = Loaded();
    for (const Case& c : cases) {
        RecordedMsgBoxes().clear();
        d->PVZoom(0)->setText(c.min);
        d->PVZoom(1)->setText(c.max);
        // LostFocus returns true when the entry stands and false when it is refused.
        EXPECT_EQ(d->PVZoom_LostFocus(c.left), !c.refused) << c.min.toStdString();
        EXPECT_EQ(d->PVZoom(0)->text(), c.minAfter);
        EXPECT_EQ(d->PVZoom(1)->text(), c.maxAfter);
        ASSERT_EQ(RecordedMsgBoxes().size(), c.refused ? 1u : 0u) << c.min.toStdString();
        if (!c.refused) continue;
        EXPECT_EQ(RecordedMsgBoxes()[0].text, message);
        EXPECT_EQ(RecordedMsgBoxes()[0].title, "Tarvello");
        EXPECT_EQ(RecordedMsgBoxes()[0].icon, MsgIcon::Exclamation);
    }
}

TEST_F(DisplaySetTest, AColourChoiceFillsTheSwatchAndACancelKeepsIt) {
    auto d = Loaded();
    // The first colour dialog answers 0x00AA55, and the second answers -1, a cancel.
    CommonDialog::Script({{"", 0x00AA55}, {"", -1}});
    d->Command3_Click(4);
    EXPECT_EQ(d->Shape(4)->FillColor(), 0x00AA55);
    EXPECT_EQ(d->Shape(4)->BorderColor(), 0x00AA55);
    EXPECT_EQ(CommonDialog::Shown().at(0).Color, kStartColor + 4);  // opens on the swatch's colour
    d->Command3_Click(4);
    EXPECT_EQ(d->Shape(4)->FillColor(), 0x00AA55);
    // The swatch changed but nothing is applied until Command1, so the colour in memory is still
    // the seeded one.
    EXPECT_EQ(PlotColor(4), kStartColor + 4);  // nothing applied yet
}

TEST_F(DisplaySetTest, DefaultsThenCancelChangesNothing) {
    const QByteArray before = FileBytes(SettingsFile());
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(WithModal([&] { Main().Click("M_DisplaySet"); },
                          [](frmDataGraphSet& d) {
                              // Command4 loads the defaults into the dialog and Command2 closes it
                              // without applying them.
                              d.Command4_Click();
                              EXPECT_EQ(d.Shape(1)->FillColor(), 0xFF);
                              EXPECT_EQ(d.PVZoom(1)->text(), "300");
                              d.Command2_Click();
                              EXPECT_FALSE(d.isVisible());
                          }));
    // After the cancel the settings file is byte for byte the same, and memory, window 1's plots
    // and its scale keep their seeded values.
    EXPECT_EQ(FileBytes(SettingsFile()), before);
    for (int k = 1; k <= 9; ++k) {
        EXPECT_EQ(PlotColor(k), kStartColor + k);
        EXPECT_EQ(G(1).Plots(k).LineColor(), kStartColor + k);
    }
    // The time-axis colour is still the seeded 9 from TIME_Color.
    EXPECT_EQ(XAxisColor, 9);
    EXPECT_EQ(YRange(0), -12.5);
    EXPECT_EQ(G(1).Axes(3).Maximum(), 150);
}

TEST_F(DisplaySetTest, DefaultsThenApplyWritesTheDefaults) {
    // Toolbar button 12 opens the same dialog as the menu item.
    EXPECT_TRUE(WithModal([&] { Main().Toolbar_ButtonClick(12); },
                          [](frmDataGraphSet& d) {
                              d.Command4_Click();
                              d.Command1_Click();
                              EXPECT_EQ(d.result(), QDialog::Accepted);
                          }));
    for (int k = 1; k <= 9; ++k) {
        EXPECT_EQ(Saved(kPlotKeys[k - 1]), QString::number(kDefaults[k])) << k;
        EXPECT_EQ(PlotColor(k), kDefaults[k]);
        EXPECT_EQ(G(1).Plots(k).LineColor(), kDefaults[k]);
        EXPECT_EQ(Main().Graph(1)->Label(k)->palette().color(QPalette::WindowText),
                  ToQColor(kDefaults[k]));
        // Set 1 is current: the plots of window 2 keep their colours.
        EXPECT_EQ(G(2).Plots(k).LineColor(), kStartColor + k);
    }
    EXPECT_EQ(Saved("TEMP_Color"), "255");
    EXPECT_EQ(Saved("OUTPUT_Color"), "33023");
    EXPECT_EQ(Saved("TIME_Color"), "16777215");
    EXPECT_EQ(Saved("Min_PVZoom"), "0");
    EXPECT_EQ(Saved("Max_PVZoom"), "300");
    // Apply also writes 0 for X_Major and Y_Major.
    EXPECT_EQ(Saved("X_Major"), "0");
    EXPECT_EQ(Saved("Y_Major"), "0");
    EXPECT_EQ(G(1).Axes(3).Minimum(), 0);
    EXPECT_EQ(G(1).Axes(3).Maximum(), 300);
    // The new scale goes to window 1 only, since set 1 is current; window 2 keeps 150.
    EXPECT_EQ(G(2).Axes(3).Maximum(), 150);
    // The axis colours go to both windows.
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(G(k).Axes(1).LabelsColor(), 0xFFFFFF) << k;
        EXPECT_EQ(G(k).Axes(1).MajorTickColor(), 0xFFFFFF) << k;
        EXPECT_EQ(G(k).Axes(3).LabelsColor(), 0xFF) << k;
        EXPECT_EQ(G(k).Axes(3).CaptionColor(), 0xFF) << k;
        EXPECT_EQ(G(k).Axes(2).LabelsColor(), 0x80FF) << k;
        EXPECT_EQ(G(k).Axes(2).MajorTickColor(), 0x80FF) << k;
    }
    EXPECT_TRUE(RecordedMsgBoxes().empty());
}

TEST_F(DisplaySetTest, WithSetTwoCurrentBothWindowsTakeThePlotColours) {
    // With set 2 current, both windows take the plot colours and the scale, unlike the set 1 case
    // above.
    frmNo = 2;
    auto d = Loaded();
    d->Command4_Click();
    d->Command1_Click();
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(G(k).Plots(1).LineColor(), 0xFF) << k;
        EXPECT_EQ(G(k).Axes(3).Maximum(), 300) << k;
    }
}

TEST_F(DisplaySetTest, ApplyRefusesAScaleInTheWrongOrder) {
    const QByteArray before = FileBytes(SettingsFile());
    auto d = Loaded();
    d->PVZoom(0)->setText("300");
    d->PVZoom(1)->setText("100");
    // The scale check runs on apply as well: one warning, and memory, the graph and the settings
    // file keep their values.
    d->Command1_Click();
    EXPECT_NE(d->result(), QDialog::Accepted);
    ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(RecordedMsgBoxes()[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(YRange(0), -12.5);
    EXPECT_EQ(G(1).Axes(3).Maximum(), 150);
    EXPECT_EQ(FileBytes(SettingsFile()), before);
}

TEST_F(DisplaySetTest, TheRangeLabelsShowOnTheAppliedScale) {
    // The labels stand beside the range cursors at once, before any drag, on any scale.
    for (const auto& [lo, hi] : {std::pair{10.0, 200.0}, {-80.0, -20.0}, {1000.0, 1030.0}}) {
        SCOPED_TRACE(lo);
        auto d = Loaded();
        d->PVZoom(0)->setText(QString::number(lo));
        d->PVZoom(1)->setText(QString::number(hi));
        d->Command1_Click();
        ASSERT_EQ(G(1).Axes(3).Minimum(), lo);
        // Legend item 11 is the range tool; the click at the end of the round turns it off again,
        // so the next scale starts from the same state.
        Main().Graph(1)->Image1_Click(11);
        ASSERT_TRUE(G(1).Cursors(2).Visible());
        for (int j = 2; j <= 3; ++j) {
            const CWAnnotation& a = G(1).Annotations(j);
            EXPECT_TRUE(a.Visible()) << j;
            EXPECT_GE(a.CaptionY(), lo) << j;
            EXPECT_LE(a.CaptionY(), hi) << j;
        }
        // The start label stands above the end label, as after a drag of both cursors.
        EXPECT_GT(G(1).Annotations(2).CaptionY(), G(1).Annotations(3).CaptionY());
        Main().Graph(1)->Image1_Click(11);
    }
}

TEST_F(DisplaySetTest, ApplyLeavesBothWindowsInTheStyleOfTheTimeAxisColour) {
    // The style button gives the current window a style of its own; apply then styles both
    // windows as a load would, so no axis label takes the colour of its background.
    struct Step {
        int16_t set;        // the current window when the style button is pressed
        VbColor frame;      // both windows after apply
        const char* style;  // style code
        VbColor back;
    };
    for (const Step& s : {Step{2, 0xE0E0E0, "0", 0xE0E0E0}, Step{1, 0x303030, "1", 0x404040}}) {
        SCOPED_TRACE(s.set);
        frmNo = s.set;
        Main().Toolbar_ButtonClick(6);
        // other is the window not current when the style button is pressed: 1 for set 2 and 2 for
        // set 1.
        const int other = 3 - s.set;
        // Precondition: the two windows differ in style before apply, so apply has to bring them
        // together.
        ASSERT_NE(Main().Graph(other)->Label3(1)->Caption(), s.style);
        frmNo = 1;
        auto d = Loaded();
        d->Shape(2)->SetFillColor(0x00AA00);
        d->Command1_Click();
        ASSERT_EQ(d->result(), QDialog::Accepted);
        for (int k = 1; k <= 2; ++k) {
            frmDataGraph_1& w = *Main().Graph(k);
            EXPECT_EQ(w.Label3(1)->Caption(), s.style) << k;
            EXPECT_EQ(G(k).GraphFrameColor(), s.frame) << k;
            EXPECT_EQ(G(k).PlotAreaColor(), s.frame) << k;
            EXPECT_NE(G(k).Axes(1).LabelsColor(), s.frame) << k;
            EXPECT_EQ(w.Label(0)->palette().color(QPalette::WindowText),
                      ToQColor(G(k).Axes(1).LabelsColor()))
                << k;
            for (const QWidget* back : {w.Window(), w.Show_Legend, w.Show_Legend_1})
                EXPECT_EQ(back->palette().color(QPalette::Window), ToQColor(s.back)) << k;
        }
        // The checked style menu item follows the style code: "1" checks MV_Style_2 and anything
        // else MV_Style_1.
        EXPECT_TRUE(Main().Menu(s.style == QString("1") ? "MV_Style_2" : "MV_Style_1").Checked());
    }
}

TEST_F(DisplaySetTest, ATimeAxisColourThatTurnsTheStyleRecoloursTheToolThatIsOn) {
    // Each step starts in the style the one before left: dark first.
    struct Step {
        int tool;           // legend item of the tool that is on
        VbColor time;       // time-axis colour applied
        VbColor frame;      // graph frame and plot area after apply
        VbColor toolColor;  // the tool's legend item, range labels, cursors and captions
        VbColor back;       // legend
    };
    constexpr VbColor kButtonFace = static_cast<VbColor>(0x8000000F);
    // A black time axis leaves a light frame of 0xE0E0E0 and a white or yellow one a dark frame of
    // 0x303030, so each step flips the style, alternately with tool 10 and tool 11 on.
    const Step steps[] = {
        {10, 0, 0xE0E0E0, 0x404040, 0xE0E0E0},
        {11, 0xFFFFFF, 0x303030, kButtonFace, 0x404040},
        {11, 0, 0xE0E0E0, 0x404040, 0xE0E0E0},
        {10, 0x00FFFF, 0x303030, kButtonFace, 0x404040},
    };
    frmDataGraph_1& w = *Main().Graph(1);
    auto fore = [](const QWidget* l) { return l->palette().color(QPalette::WindowText); };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time);
        // A click toggles the tool, so it is clicked only when it is off.
        if (!LegendChecked(1)(s.tool)) w.Image1_Click(s.tool);
        ASSERT_TRUE(LegendChecked(1)(s.tool));
        auto d = Loaded();
        d->Shape(12)->SetFillColor(s.time);
        d->Command1_Click();
        ASSERT_EQ(d->result(), QDialog::Accepted);
        EXPECT_TRUE(LegendChecked(1)(s.tool));
        EXPECT_EQ(G(1).PlotAreaColor(), s.frame);
        EXPECT_EQ(G(1).GraphFrameColor(), s.frame);
        EXPECT_EQ(FrameColor, s.frame);
        EXPECT_EQ(Saved("Frame_Color"), QString::number(s.frame));
        EXPECT_EQ(w.Show_Legend_1->palette().color(QPalette::Window), ToQColor(s.back));
        EXPECT_EQ(fore(w.Label(s.tool)), ToQColor(s.toolColor));
        // The tool's legend text must differ from the legend background so that it stays readable.
        EXPECT_NE(fore(w.Label(s.tool)), ToQColor(s.back));
        // Only the range tool, item 11, has the range labels Label1(2) and Label1(3).
        if (s.tool == 11) {
            for (int j = 2; j <= 3; ++j) EXPECT_EQ(fore(w.Label1(j)), ToQColor(s.toolColor)) << j;
        }
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(G(1).Cursors(c).Color(), s.toolColor) << c;
        for (int a = 1; a <= 3; ++a)
            EXPECT_EQ(G(1).Annotations(a).CaptionColor(), s.toolColor) << a;
    }
}
