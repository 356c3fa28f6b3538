// The file-information dialog: what it shows, OK storing items and comment, Cancel storing
// nothing, and the menu command showing it modally.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "frmFileInfo.h"
#include "print_fixture.h"
#include "printpage.h"

using namespace tv;
using tv::test::PrintFixture;

// Fixture with the five print-info flags in SetGraphInfo.ini: items 1, 3 and 5 stored as "1",
// items 2 and 4 as "0".
class FileInfoTest : public PrintFixture {
  protected:
    std::vector<Setting> ExtraSettings() const override {
        // Adds the flag settings to those of the print fixture, not in place of them.
        auto s = PrintFixture::ExtraSettings();
        for (const char* key : {"Print_Info_1", "Print_Info_3", "Print_Info_5"})
            s.push_back({"Print_Set", key, "1"});
        for (const char* key : {"Print_Info_2", "Print_Info_4"})
            s.push_back({"Print_Set", key, "0"});
        return s;
    }
    QString Stored(int k) {
        // Reads a flag back from the ini file; "" when the key is absent.
        return GetPrivateProfileString("Print_Set", QString("Print_Info_%1").arg(k), "", 255,
                                       Dir() + "SetGraphInfo.ini");
    }
};

// SpanText gives a 12-hour clock with the locale's designator and a trailing space. Hour 14 reads
// pm 02, midnight reads am 12, and noon reads pm 12.
TEST(SpanTextTest, DateWithDesignatorAndTwelveHourClock) {
    const QString am = QLocale::system().amText(), pm = QLocale::system().pmText();
    struct Case {
        DateTime t;
        QString text;
    } cases[] = {
        {MakeDateTime(2024, 3, 5, 14, 7, 9), "2024-03-05 " + pm + " 02:07:09 "},
        {MakeDateTime(2024, 3, 5, 0, 0, 0), "2024-03-05 " + am + " 12:00:00 "},
        {MakeDateTime(2024, 12, 31, 12, 30, 0), "2024-12-31 " + pm + " 12:30:00 "},
        // An elapsed time reads as a date on day 0 of the scale.
        {3600, "1899-12-30 " + am + " 01:00:00 "},
    };
    // 3600 reads as 01:00:00 on 1899-12-30, so a DateTime counts seconds from that day's midnight.
    for (const Case& c : cases) EXPECT_EQ(SpanText(c.t), c.text);
}

TEST_F(FileInfoTest, ShowsTheFileTheShownSpanAndTheFlags) {
    OpenSample();
    // The span is trimmed by one minute at each end, so the labels must follow the axis, not the
    // file's first and last times.
    const DateTime from = TimeFirst(1) + 60, to = TimeLast(1) - 60;
    G().CWGraph1->Axes(1).SetMinMax(from, to);  // as after a zoom
    frmFileInfo dialog;
    dialog.Form_Load();
    EXPECT_EQ(dialog.windowTitle(), Lang.FileinfoText(1));
    // The check box caption is the language text with one leading space.
    EXPECT_EQ(dialog.Check1(2)->text(), " " + Lang.FileinfoText(3));
    EXPECT_EQ(dialog.Command1->text(), Lang.FileinfoText(7));
    EXPECT_EQ(dialog.Label2(1)->text(), FilePath(1));
    EXPECT_EQ(dialog.Label2(2)->text(), "QUL4100");
    EXPECT_EQ(dialog.Label2(3)->text(), SpanText(from));
    EXPECT_EQ(dialog.Label2(4)->text(), SpanText(to));
    // The same values the fixture stored: flags 1, 3 and 5 on.
    const int16_t flags[] = {1, 0, 1, 0, 1};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(dialog.Check1(k)->isChecked(), flags[k - 1] == 1) << k;
        EXPECT_EQ(PrintInfo(k), flags[k - 1]) << k;
    }
    EXPECT_TRUE(dialog.Text1->text().isEmpty());
    dialog.Text1->setText(QString(60, 'x'));
    // The comment field holds at most 50 characters; a 60-character text is cut to 50.
    EXPECT_EQ(dialog.Text1->text().size(), 50);
}

TEST_F(FileInfoTest, OkStoresItemsAndCommentCancelOnlyTheClickedFlags) {
    OpenSample();
    PrintComment(1) = "old";
    {
        frmFileInfo dialog;
        dialog.Form_Load();
        dialog.Check1(1)->click();  // off
        dialog.Check1(2)->click();  // on
        // A click changes the in-memory flag at once, before OK or Cancel.
        EXPECT_EQ(PrintInfo(1), 0);
        EXPECT_EQ(PrintInfo(2), 1);
        dialog.Command2->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // Cancel: the clicks hold in memory, the file and the comment are untouched.
    EXPECT_EQ(Stored(1), "1");
    // The ini file still holds the values from the fixture.
    EXPECT_EQ(Stored(2), "0");
    EXPECT_EQ(PrintComment(1), "old");
    // The page layout already uses flag 2 as clicked: its first text starts with the caption of
    // check box 2.
    EXPECT_TRUE(LayOutPrintPage(G(), 1, PageKind::Print)
                    .texts.front()
                    .text.startsWith(Lang.FileinfoText(3)));

    frmFileInfo dialog;
    dialog.Form_Load();
    // A new dialog takes its check states from memory, so the cancelled clicks show here.
    EXPECT_FALSE(dialog.Check1(1)->isChecked());
    EXPECT_TRUE(dialog.Check1(2)->isChecked());
    dialog.Check1(4)->click();
    dialog.Text1->setText("Batch 7");
    dialog.Command1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Flag 1 off and flag 2 on from the cancelled dialog, 4 clicked on now, 3 and 5 unchanged.
    const char* stored[] = {"0", "1", "1", "1", "1"};
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(Stored(k), stored[k - 1]) << k;
    EXPECT_EQ(PrintComment(1), "Batch 7");
    // The graph's comment line is the label, " :  ", then the comment.
    EXPECT_EQ(G().Label4(2)->Caption(), Lang.FileinfoText(6) + " :  Batch 7");

    // OK with an empty comment empties it, and the line keeps its label.
    frmFileInfo again;
    again.Form_Load();
    EXPECT_TRUE(again.Text1->text().isEmpty());
    again.Command1->click();
    EXPECT_TRUE(PrintComment(1).isEmpty());
    EXPECT_EQ(G().Label4(2)->Caption(), Lang.FileinfoText(6) + " :  ");
}

TEST_F(FileInfoTest, TheCommandShowsTheDialogModally) {
    OpenSample();
    bool seen = false;
    // A zero timer runs inside the dialog's modal loop started by the click below. It finds the
    // visible dialog, notes whether it is modal and closes it through OK. If no dialog is found,
    // seen stays false.
    QTimer::singleShot(0, [&] {
        frmFileInfo* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmFileInfo*>(w); d && d->isVisible()) dialog = d;
        if (!dialog) return;
        seen = dialog->isModal();
        dialog->Text1->setText("from the menu");
        dialog->Command1->click();
    });
    Main().Click("MF_FileInfo");
    ASSERT_TRUE(seen);
    EXPECT_EQ(PrintComment(1), "from the menu");
}
