/*
 * Tests the platform helpers: bounds-checked arrays, leading-number parsing, rounding to integers,
 * number patterns, byte cuts in the system code page, profile file reads and writes, and time
 * patterns for axis labels. The profile tests share a fixture whose temporary folder is new for
 * each test, so every file they write starts absent. Files are written and compared as raw bytes
 * with CR LF line ends, so a write's exact output, not just its read-back, is checked.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "codepage.h"
#include "numtext.h"
#include "profile.h"
#include "timepattern.h"
#include "special_files.h"
#include "test_files.h"
#include "vbarray.h"

using namespace tv;
using tv::test::ReadFile;
using tv::test::WriteFile;

// Indices run from 1 to 3, so 0 and 4 throw; after Redim to 1..5 the 7 stored at index 3 reads
// back as 0.
TEST(VbArrayTest, BoundsAreCheckedAndRedimDropsContents) {
    VbArray<int> a(1, 3);
    a(3) = 7;
    EXPECT_THROW(a(0), RuntimeError);
    EXPECT_THROW(a(4), RuntimeError);
    a.Redim(1, 5);
    EXPECT_EQ(a(3), 0);
    EXPECT_THROW(a.Redim(1, 0), RuntimeError);
    EXPECT_EQ(a.UBound(), 5);  // a refused re-size changes nothing
}

TEST(NumTextTest, LeadingNumber) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},       {"abc", 0},     {"  12.5xyz", 12.5}, {"-3", -3},
        {"2.5", 2.5},  {"1.2.3", 1.2}, {"+7", 7},           {"12,5", 12},
        {"1e3", 1000}, {"5e", 5},      {"- 4", 0},          {"123456789", 123456789},
    };
    // Only the leading number counts: "1.2.3" stops at the second point (1.2), "12,5" at the comma
    // (12), "5e" lacks exponent digits (5), and "- 4" has a blank after the sign (0).
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(std::string_view(c.text)), c.value) << c.text;
}

// Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2; 70000 is beyond 16 bits and 3e9
// beyond 32, so both throw.
TEST(NumTextTest, RoundingAndOverflow) {
    EXPECT_EQ(ToInt16(2.5), 2);
    EXPECT_EQ(ToInt16(3.5), 4);
    EXPECT_EQ(ToInt16(-2.5), -2);
    EXPECT_THROW(ToInt16(70000), RuntimeError);
    EXPECT_THROW(ToInt32(3e9), RuntimeError);
}

// A "0" place is always written and a "#" place only when needed: "###0.0#" gives "25.0" for 25
// but "25.13" for 25.125, and "00" pads 7 to "07".
TEST(NumTextTest, FormatsAndValueTexts) {
    EXPECT_EQ(FormatNumber(25.0, "###0.0#"), "25.0");
    EXPECT_EQ(FormatNumber(25.125, "###0.0#"), "25.13");
    EXPECT_EQ(FormatNumber(3.14159, "##0.0"), "3.1");
    EXPECT_EQ(FormatNumber(1.5, "###0.000000"), "1.500000");
    EXPECT_EQ(FormatNumber(7, "00"), "07");
    EXPECT_EQ(ValueText15(25.5), "25.5");
    EXPECT_EQ(ValueText15(100), "100");
    EXPECT_EQ(ValueText15(-3.25), "-3.25");
    EXPECT_EQ(ValueText15(0.1 + 0.2), "0.3");
    EXPECT_EQ(ValueText15(-0.0), "0");
}

TEST(NumTextTest, OneDecimalRoundsTheDecimalValueHalfAway) {
    // The doubles nearest to 0.15 and 3.05 lie below them, the one nearest to 0.45 above.
    struct Case {
        double x;
        const char* text;
    } cases[] = {
        {0.05, "0.1"},   {0.15, "0.2"},     {0.45, "0.5"},
        {3.05, "3.1"},   {2.25, "2.3"},     {-0.15, "-0.2"},
        {-2.25, "-2.3"}, {0.149999, "0.1"}, {1e20, "100000000000000000000.0"},
    };
    // Rounding works on the decimal value, not the stored double: 0.15 gives 0.2 though its double
    // is slightly below, and 1e20 keeps all its integer digits.
    for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.x, "##0.0"), c.text) << c.x;
}

TEST(CodePageTest, ByteCutsNeverSplitACharacter) {
    const QByteArray korean = ToSystemBytes(QString::fromUtf8("파일확인"));  // 3 bytes each here
    // Seven bytes would end one byte into the third character, so only the first two whole
    // characters (6 bytes) remain; two bytes hold no whole character and give nothing.
    EXPECT_EQ(CutToBytes(korean, 7), korean.left(6));
    EXPECT_EQ(CutToBytes(korean, 6), korean.left(6));
    EXPECT_EQ(CutToBytes("abc", 2), "ab");
    EXPECT_EQ(CutToBytes(korean, 2), QByteArray());
}

// Every test gets its own empty folder; File() names test.ini inside it.
class ProfileTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString File() const { return dir.filePath("test.ini"); }
};

// Names match without regard to case and blanks around "=" are dropped; a room of 10 returns at
// most 9 characters and 5 returns 4; a missing key, section or file gives the default.
TEST_F(ProfileTest, ReadsCaseInsensitivelyWithDefaultsAndBufferCuts) {
    WriteFile(
        File(),
        "[Color]\r\nMax_PVZooM=300\r\nPlots_Color_1 = 1234567890\r\n[line]\r\nplots_width=2\r\n");
    EXPECT_EQ(GetPrivateProfileString("Color", "Max_PVZoom", "", 10, File()), "300");
    EXPECT_EQ(GetPrivateProfileString("Line", "Plots_Width", "", 10, File()), "2");
    EXPECT_EQ(GetPrivateProfileString("Color", "Plots_Color_1", "", 10, File()), "123456789");
    EXPECT_EQ(GetPrivateProfileString("Color", "Plots_Color_1", "", 5, File()), "1234");
    EXPECT_EQ(GetPrivateProfileString("Color", "Missing", "", 10, File()), "");
    EXPECT_EQ(GetPrivateProfileString("Nowhere", "Plots_Width", "d", 10, File()), "d");
    EXPECT_EQ(GetPrivateProfileString("Line", "Plots_Width", "x", 10, dir.filePath("none.ini")),
              "x");
}

// A replaced entry keeps its place but takes the name's case as written ("b=20"); a new key goes
// after the section's last entry, before the blank line; a new section goes at the end; a missing
// file is created.
TEST_F(ProfileTest, WriteReplacesInPlaceAndKeepsTheRest) {
    const QByteArray before = "; comment\r\n[Color]\r\nA=1\r\nB=2\r\n\r\n[Line]\r\nC=3\r\n";
    WriteFile(File(), before);
    ASSERT_TRUE(WritePrivateProfileString("color", "b", "20", File()));
    EXPECT_EQ(ReadFile(File()), "; comment\r\n[Color]\r\nA=1\r\nb=20\r\n\r\n[Line]\r\nC=3\r\n");
    ASSERT_TRUE(WritePrivateProfileString("Color", "D", "4", File()));
    EXPECT_EQ(ReadFile(File()),
              "; comment\r\n[Color]\r\nA=1\r\nb=20\r\nD=4\r\n\r\n[Line]\r\nC=3\r\n");
    ASSERT_TRUE(WritePrivateProfileString("New", "E", "5", File()));
    EXPECT_TRUE(ReadFile(File()).endsWith("C=3\r\n[New]\r\nE=5\r\n"));
    const QString fresh = dir.filePath("fresh.ini");
    ASSERT_TRUE(WritePrivateProfileString("Language", "Language", "ENG", fresh));
    EXPECT_EQ(ReadFile(fresh), "[Language]\r\nLanguage=ENG\r\n");
}

TEST_F(ProfileTest, FilesThatAreNoFilesReadAsMissingAndAreNotWritten) {
    // A FIFO would block the open until a writer came; a folder cannot be read.
    const test::FifoRelease fifo(dir.filePath("fifo.ini").toStdString());
    const QString folder = dir.filePath("folder.ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    // For both the FIFO and the folder, a read must give the default and a write must report
    // failure.
    for (const QString& file : {QString::fromStdString(fifo.path()), folder}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(GetPrivateProfileString("Language", "Language", "d", 10, file), "d");
        EXPECT_FALSE(WritePrivateProfileString("Language", "Language", "ENG", file));
    }
    EXPECT_FALSE(fifo.Fired());
    EXPECT_TRUE(fifo.Intact());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Exactly two entries remain, so a failed write leaves no other file behind.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(),
        2);
}

TEST_F(ProfileTest, AWriteThatCannotFinishLeavesTheFileAsItWas) {
    // A file-size limit below the new content fails the write as a full disk does; the file
    // is small enough for all of it to wait in the buffer until it is put in place.
    const QByteArray before = "[Color]\r\nA=1\r\n";
    WriteFile(File(), before);
    {
        // The limit is two bytes above the old size, while the new entry "B=2000" with its CR LF
        // needs eight more.
        const test::FileSizeLimit limit(static_cast<rlim_t>(before.size() + 2));
        EXPECT_FALSE(WritePrivateProfileString("Color", "B", "2000", File()));
    }
    EXPECT_EQ(ReadFile(File()), before);
    // The old content and a single file show the write left neither a partial file nor a temporary
    // one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(TimePattern, AxisLabels) {
    const double t = static_cast<double>(MakeDateTime(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(PatternTimeText(t, "mm/dd hh:nn:ss"), "03/05 14:07:09");
    EXPECT_EQ(PatternTimeText(t, "yyyy-mm-dd hh:nn:ss"), "2024-03-05 14:07:09");
    // "mm" right after "hh" means minutes; adding 0.6 seconds rounds 09 up to 10.
    EXPECT_EQ(PatternTimeText(t + 0.6, "hh:mm:ss"), "14:07:10");  // minutes after hours
    // "hhhh" counts hours past a day: 26*3600+300 seconds is 26:05:00, 1234 hours keep all four
    // digits, and -3600 gives "-01:00:00".
    EXPECT_EQ(PatternTimeText(26 * 3600 + 5 * 60, "hhhh:nn:ss"), "26:05:00");
    EXPECT_EQ(PatternTimeText(1234 * 3600.0 + 59, "hhhh:nn:ss"), "1234:00:59");
    EXPECT_EQ(PatternTimeText(-3600, "hhhh:nn:ss"), "-01:00:00");
    EXPECT_FALSE(IsTimePattern("0.0"));
}
