// The old-format dialog and its rewrite of the file.
#include <QFile>
#include <QRadioButton>
#include <cerrno>
#include <cstring>

#include "frmDataProcess.h"
#include "special_files.h"
#include "test_files.h"
#include "viewer_fixture.h"

using namespace tv;
using tv::test::ViewerTest;

class ProcessTest : public ViewerTest {
  protected:
    QString Write(const QByteArray& bytes) { return test::WriteFile(Dir() + "old.csv", bytes); }
    QByteArray Read(const QString& path) { return test::ReadFile(path); }
    // The dialog for set 1's file, with the answer scripted.
    void Answer(int option, bool ok) {
        frmDataProcess::Script({{option, ok}});
        frmDataProcess::ShowModal(Main().Window());
        frmDataProcess::StopScript();
    }
};

TEST_F(ProcessTest, OkWritesTheChosenLineInFrontOfEveryLine) {
    struct Case {
        int option;
        QByteArray before, after;
    };
    const Case cases[] = {
        // Untouched options write the first model; a last line without its end gets CR LF.
        {-1, "; CH1\r\n2024-01-01 00:00:00,1,2,3",
         "; QUL4100\r\n; CH1\r\n2024-01-01 00:00:00,1,2,3\r\n"},
        {1, "a\r\nb\nc\r\n", "; QUL4200\r\na\r\nb\r\nc\r\n"},
        {4, "x\r\n\r\ny\r\n", "; QUL230\r\nx\r\n\r\ny\r\n"},
        {3, QByteArray("\xb0\xa1,\xff\r\n", 6), QByteArray("; QUL4400\r\n\xb0\xa1,\xff\r\n", 17)},
    };
    for (const Case& c : cases) {
        FilePath(1) = Write(c.before);
        frmNo = 1;
        ProcessOK = false;
        Answer(c.option, true);
        EXPECT_TRUE(ProcessOK);
        EXPECT_EQ(Read(FilePath(1)), c.after);
    }
}

TEST_F(ProcessTest, CancelLeavesTheFileByteForByte) {
    const QByteArray old = "; CH1\r\n2024-01-01 00:00:00,1,2,3\r\n";
    FilePath(1) = Write(old);
    frmNo = 1;
    ProcessOK = true;
    Answer(2, false);
    EXPECT_FALSE(ProcessOK);
    EXPECT_EQ(Read(FilePath(1)), old);
}

TEST_F(ProcessTest, ARewriteThatCannotFinishLeavesTheFileWhole) {
    // The new content is longer than the old; a file-size limit just above the old size
    // makes the write fail part-way, as a full disk would: in the last few bytes, or in the
    // bytes still buffered when the file is put in place.
    for (const int lines : {2000, 20}) {
        QByteArray old;
        for (int i = 0; i < lines; ++i) old += "2024-01-01 00:00:00,1.5,2.5,3.5\r\n";
        FilePath(1) = Write(old);
        frmNo = 1;
        QString error;
        bool done;
        {
            const test::FileSizeLimit limit(static_cast<rlim_t>(old.size() + 4));
            done = RewriteWithModelLine(FilePath(1), "; QUL4100", &error);
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EFBIG)));  // the reason, said
        EXPECT_EQ(Read(FilePath(1)), old);
        EXPECT_EQ(QDir(Dir()).entryList({"old.csv*"}, QDir::Files).size(), 1);  // no leftover
    }

    // Through the dialog: OK on a file that is gone reports, closes, and says False.
    QFile::remove(FilePath(1));
    ProcessOK = true;
    Answer(0, true);
    EXPECT_FALSE(ProcessOK);
    ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(RecordedMsgBoxes()[0].title, "Error");
    EXPECT_FALSE(QFile::exists(FilePath(1)));
}

TEST_F(ProcessTest, TextsFromTheLanguageAndOneChoiceAmongAll) {
    frmDataProcess dialog(Main().Window());
    dialog.Form_Load();
    EXPECT_EQ(dialog.windowTitle(), Lang.ProcessText(1));
    EXPECT_EQ(dialog.ChosenLine(), "; QUL4100");
    EXPECT_TRUE(dialog.Option1(0)->isChecked());
    dialog.Option1(3)->click();
    EXPECT_EQ(dialog.ChosenLine(), "; QUL4400");
    dialog.Option1(2)->click();  // another group: still one choice
    EXPECT_FALSE(dialog.Option1(3)->isChecked());
    EXPECT_EQ(dialog.ChosenLine(), "; QUL4300");
    EXPECT_FALSE(dialog.Option1(5)->isEnabled());  // a model no window can show
}
