/*
 * Tests the program's shared-state foundations against a scratch program folder: loading and
 * saving the graph settings file, loading the per-language text tables, writing the log file, and
 * the per-model tables of value counts and slots. FolderTest hands its ProgramFolder to the
 * shared-state setup before each test and tears that state down after. Each settings or language
 * test writes an INI-style file with CR LF line ends under AppPath, calls the loader, and checks
 * the globals it fills. The model-table tests run without the fixture, and the resize test resets
 * shared state itself.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "language.h"
#include "log.h"
#include "modDefine.h"
#include "modeltable.h"
#include "program_folder.h"
#include "settings.h"
#include "test_files.h"

using namespace tv;
using tv::test::ReadFile;
using tv::test::WriteFile;

namespace {

class FolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::SetUpSharedState(dir);
    }
    void TearDown() override { test::TearDownSharedState(); }
    // The scratch folder is a member so it lives for the whole test and can be passed to the
    // shared-state setup in SetUp.
    test::ProgramFolder dir;
};

}  // namespace

using SettingsTest = FolderTest;

TEST_F(SettingsTest, ReadsNumbersWithRoundingCutsAndLanguage) {
    // Fractions, a ten-digit color, a five-digit print flag and a six-letter language code show
    // how each key is narrowed: integer keys are rounded, buffered keys are cut, and the language
    // keeps its first three letters.
    WriteFile(AppPath + "SetGraphInfo.ini",
              "[Line]\r\nPlots_Width=2.5\r\nY_Grid=3.5\r\nX_Grid=10\r\n"
              "[Color]\r\nPlots_Color_1=1234567890\r\nPlots_Color_2=255\r\nTIME_Color=16777215\r\n"
              "Min_PVZoom=-12.5\r\nMax_PVZooM=300.25\r\n"
              "[Print_Set]\r\nPrint_Info_1=1\r\nPrint_Info_2=12345\r\n"
              "[Language]\r\nLanguage=KORxyz\r\n");
    LoadGraphInfo();
    EXPECT_EQ(PlotWidth, 2);  // 2.5 rounds to the even neighbour
    EXPECT_EQ(YGridMode, 4);  // 3.5 too
    EXPECT_EQ(XGridMode, 10);
    EXPECT_EQ(PlotColor(1), 123456789);  // ten digits lose the last one
    EXPECT_EQ(PlotColor(2), 255);
    EXPECT_EQ(XAxisColor, 16777215);
    // The zoom limits are doubles, so their fractions survive, unlike the integer keys above.
    EXPECT_DOUBLE_EQ(YRange(0), -12.5);
    EXPECT_DOUBLE_EQ(YRange(1), 300.25);  // the key written as Max_PVZooM
    EXPECT_EQ(PrintInfo(1), 1);
    EXPECT_EQ(PrintInfo(2), 1234);  // a 5-byte buffer keeps four characters
    EXPECT_EQ(LangCode, "KOR");
}

TEST_F(SettingsTest, ANumberTooLargeReadsAsZeroAndTheRestIsRead) {
    // 70000 is beyond what the width holds, so it reads as 0, but the failure stays with that key
    // and later keys in the same and other sections still load.
    WriteFile(AppPath + "SetGraphInfo.ini",
              "[Line]\r\nPlots_Width=70000\r\nY_Grid=5\r\n[Color]\r\nPlots_Color_1=255\r\n"
              "[Language]\r\nLanguage=ENG\r\n");
    LoadGraphInfo();
    EXPECT_EQ(PlotWidth, 0);
    EXPECT_EQ(YGridMode, 5);
    EXPECT_EQ(PlotColor(1), 255);
    EXPECT_EQ(LangCode, "ENG");
}

TEST_F(SettingsTest, MissingFileStartsFromTheShippedDefaults) {
    // Only the default copy is present, so LoadGraphInfo is expected to create SetGraphInfo.ini
    // from it; the numbers checked below are those of the shipped defaults.
    ASSERT_TRUE(QFile::copy(TV_RESOURCES "/SetGraphInfo.default.ini",
                            AppPath + "SetGraphInfo.default.ini"));
    LoadGraphInfo();
    EXPECT_TRUE(QFile::exists(AppPath + "SetGraphInfo.ini"));
    EXPECT_EQ(PlotWidth, 1);
    EXPECT_EQ(PlotColor(1), 255);
    EXPECT_DOUBLE_EQ(YRange(1), 300);
    EXPECT_EQ(LangCode, "KOR");
    // Each of the five print flags in the defaults is 1.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(PrintInfo(k), 1);
}

TEST_F(SettingsTest, NothingAtAllLeavesEmptyValues) {
    // With neither the settings file nor its default present, the loader creates no file, leaves
    // the width 0 and gives the language code no text.
    LoadGraphInfo();
    EXPECT_EQ(PlotWidth, 0);
    EXPECT_EQ(LangCode, "");
    EXPECT_FALSE(QFile::exists(AppPath + "SetGraphInfo.ini"));
}

TEST_F(SettingsTest, SaveWritesColorSectionWithPointDecimalsWhateverTheLocale) {
    // Under a German default locale a plain number conversion would write 12,5; the save must
    // still write a point, because the loader reads a comma fraction only up to the comma.
    QLocale::setDefault(QLocale(QLocale::German));
    // Frame_Color is a key this test never sets; it must still be in the file after saving.
    WriteFile(AppPath + "SetGraphInfo.ini", "[Color]\r\nFrame_Color=3158064\r\n");
    for (int k = 1; k <= 9; ++k) PlotColor(k) = k;
    YRange(0) = -2.5;
    YRange(1) = 12.5;
    SaveGraphInfo();
    // Restored right after the save and before any check, so later tests run under the C locale.
    QLocale::setDefault(QLocale::c());
    const QByteArray text = ReadFile(AppPath + "SetGraphInfo.ini");
    EXPECT_TRUE(text.contains("Max_PVZooM=12.5\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("Min_PVZoom=-2.5\r\n"));
    // The major grid keys are written as 0 alongside the values set above.
    EXPECT_TRUE(text.contains("X_Major=0\r\nY_Major=0\r\n"));
    EXPECT_TRUE(text.contains("Frame_Color=3158064\r\n"));
    // Zeroed so the reload below must bring 12.5 back from the file instead of leaving the value
    // already in memory.
    YRange(1) = 0;
    LoadGraphInfo();
    EXPECT_DOUBLE_EQ(YRange(1), 12.5);
    EXPECT_EQ(PlotColor(9), 9);
}

TEST_F(SettingsTest, FractionWrittenWithACommaReadsBackAsItsWholePart) {
    // 12,5 is read only up to the comma, giving 12, not 12.5 and not 125.
    WriteFile(AppPath + "SetGraphInfo.ini", "[Color]\r\nMin_PVZoom=12,5\r\n");
    LoadGraphInfo();
    EXPECT_DOUBLE_EQ(YRange(0), 12);
}

using LanguageTest = FolderTest;

// Each value keeps the text before its first slash: key 2 loses "/b", key 3 has nothing before its
// slash, key 4 without a slash keeps all, and the absent key 5 is empty. The Graph value is cut to
// 99 characters by its read buffer before its slash is reached.
TEST_F(LanguageTest, TextsEndAtTheFirstSlashAndAreCutAtTheBuffer) {
    const QByteArray longValue = QByteArray(109, 'x') + "/";  // its "/" is past byte 99
    WriteFile(AppPath + "DataString-rUS.xml",
              "[MDIForm]\r\n1=Open file/\r\n2=a/b/\r\n3=/\r\n4=no slash\r\n"
              "[Graph]\r\n26=" +
                  longValue + "\r\n[Dialog]\r\n2=Already running/\r\n");
    // ENG selects the DataString-rUS.xml file written above.
    LangCode = "ENG";
    LoadLanguage();
    EXPECT_EQ(Lang.MDIFormText(1), "Open file");
    EXPECT_EQ(Lang.MDIFormText(2), "a");
    EXPECT_EQ(Lang.MDIFormText(3), "");
    EXPECT_EQ(Lang.MDIFormText(4), "no slash");
    EXPECT_EQ(Lang.MDIFormText(5), "");
    EXPECT_EQ(Lang.GraphText(26), QString(99, 'x'));
    EXPECT_EQ(Lang.DialogText(2), "Already running");
}

TEST_F(LanguageTest, ACodeInSmallLettersEmptiesEveryText) {
    WriteFile(AppPath + "DataString-rKR.xml", "[MDIForm]\r\n1=x/\r\n");
    Lang.MDIFormText(1) = "old";
    // Lowercase "kor" matches no language file, so every text is cleared, including the "old" set
    // just before; uppercase "KOR" then loads DataString-rKR.xml.
    LangCode = "kor";
    LoadLanguage();
    EXPECT_EQ(Lang.MDIFormText(1), "");
    LangCode = "KOR";
    LoadLanguage();
    EXPECT_EQ(Lang.MDIFormText(1), "x");
}

TEST_F(LanguageTest, ShippedFilesLoadEveryKey) {
    for (const char* code : {"KOR", "ENG", "CHR"}) {
        const QString name = LanguageFile(code);
        // Skips rather than fails while the resource folder lacks the files.
        if (!QFile::exists(TV_RESOURCES "/" + name))
            GTEST_SKIP() << "language files not yet shipped";
        // QFile::copy does not overwrite an existing file, so the copy left by an earlier code is
        // removed first.
        QFile::remove(AppPath + name);
        ASSERT_TRUE(QFile::copy(TV_RESOURCES "/" + name, AppPath + name));
        LangCode = code;
        LoadLanguage();
        // Every index from 1 to UBound of the four tables is checked, so a value whose slash was
        // kept is reported with its code and key.
        for (auto* table :
             {&Lang.MDIFormText, &Lang.GraphText, &Lang.DigitalText, &Lang.DialogText})
            for (int64_t i = 1; i <= table->UBound(); ++i)
                EXPECT_FALSE((*table)(i).contains('/')) << code << " " << i;
        EXPECT_FALSE(Lang.DialogText(2).isEmpty()) << code;
        EXPECT_FALSE(Lang.GraphText(26).isEmpty()) << code;
    }
}

using LogTest = FolderTest;

TEST_F(LogTest, LineFormatAndAppending) {
    const QDateTime when(QDate(2024, 3, 1), QTime(8, 5, 9));
    // LogLine wraps the message in quotes, follows it with two blanks and the date and time, and
    // ends with CR LF; the message here is two literals joined without a space and already ending
    // in a blank.
    EXPECT_EQ(
        LogLine("File not found"
                "in Project1.modFunc_Quv.FuncWriteExcelFile ",
                when),
        "\"File not foundin Project1.modFunc_Quv.FuncWriteExcelFile   20240301 08:05:09\"\r\n");
    // WriteLog appends to Tarvello.log under AppPath; the embedded quotes are written as they
    // stand, not doubled.
    WriteLog("one");
    WriteLog("two \"quoted\"");
    const QList<QByteArray> lines = ReadFile(AppPath + "Tarvello.log").split('\n');
    // Two CR LF lines split on LF give three pieces, the last one empty, and each line piece still
    // ends in CR.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("\"one  "));
    EXPECT_TRUE(lines[1].startsWith("\"two \"quoted\"  "));
    EXPECT_TRUE(lines[1].endsWith("\"\r"));
}

TEST_F(LogTest, AnUnwritableLogChangesNothing) {
    // A folder that does not exist makes the log file impossible to open; WriteLog must not throw
    // and must create nothing.
    AppPath = dir.filePath("no/such/folder/");
    EXPECT_NO_THROW(WriteLog("lost"));
    EXPECT_FALSE(QFile::exists(AppPath + "Tarvello.log"));
}

TEST(ModelTableTest, ValuesPerRecordByKindAndTag) {
    struct Case {
        const char* code;
        int csvAll, csvTag, logAll, logTag;
    } cases[] = {
        {"QUL4100", 3, 3, 6, 3}, {"QUL4200", 3, 3, 6, 3},     {"QUL4100-R7", 0, 0, 4, 4},
        {"QUL4300", 6, 6, 6, 6}, {"QUL230", 6, 6, 6, 6},      {"QUL4400", 9, 9, 9, 9},
        {"QUL4500", 9, 3, 9, 3}, {"QUL4500-R11", 0, 0, 3, 3}, {"QUL4500-R12", 0, 0, 3, 3},
        {"qul4400", 0, 0, 3, 3}, {"QUL270", 0, 0, 3, 3},
    };
    // The flag means different things in the two calls: CsvValueCount takes true for the count of
    // all values, LogValueCount takes true for a set tag. Unknown and lowercase codes get 0 CSV
    // values and 3 LOG values.
    for (const Case& c : cases) {
        EXPECT_EQ(CsvValueCount(c.code, true), c.csvAll) << c.code;
        EXPECT_EQ(CsvValueCount(c.code, false), c.csvTag) << c.code;
        EXPECT_EQ(LogValueCount(c.code, false), c.logAll) << c.code;
        EXPECT_EQ(LogValueCount(c.code, true), c.logTag) << c.code;
    }
    EXPECT_EQ(DatValueCount("QUL210"), 3);
    EXPECT_EQ(DatValueCount("QUL220"), 6);
    // SlotOfValue maps a value's position to its storage slot: the fourth value of the four-value
    // variant goes to slot 6, while QUL4400 keeps value 4 in slot 4.
    EXPECT_EQ(SlotOfValue("QUL4100-R7", 4), 6);
    EXPECT_EQ(SlotOfValue("QUL4400", 4), 4);
    // Plots 4 and 5 go to axis 3 only for the model and count pairs answered true here: QUL4400
    // with 9 values and QUL4100 with 6, not QUL4300 or the four-value variant.
    EXPECT_TRUE(PlotsFourFiveOnAxis3("QUL4400", 9));
    EXPECT_TRUE(PlotsFourFiveOnAxis3("QUL4100", 6));
    EXPECT_FALSE(PlotsFourFiveOnAxis3("QUL4300", 6));
    EXPECT_FALSE(PlotsFourFiveOnAxis3("QUL4100-R7", 4));
    EXPECT_TRUE(AcceptedCsvModel("QUL230"));
    EXPECT_FALSE(AcceptedCsvModel("QUL270"));
}

TEST(ModelTableTest, RedimSizesTheModelsColumnsAndRefusesNoRecords) {
    // No fixture here, so the shared state is reset directly; frmNo picks window 2, whose record
    // count and model FuncRedimData sizes.
    ResetSharedState();
    frmNo = 2;
    RecCount(2) = 5;
    ModelName(2) = "QUL4400";
    FuncRedimData();
    EXPECT_EQ(DataRec(2).MV3.UBound(), 5);
    ModelName(2) = "QUL4100";
    RecCount(2) = 3;
    FuncRedimData();
    EXPECT_EQ(DataRec(2).PV1.UBound(), 3);
    EXPECT_EQ(DataRec(2).MV3.UBound(), 5);  // columns the model does not use keep the old load
    RecCount(2) = 0;
    // A zero record count is refused with RuntimeError and leaves the earlier arrays at their
    // sizes.
    EXPECT_THROW(FuncRedimData(), RuntimeError);
    EXPECT_EQ(DataRec(2).Time.UBound(), 3);
    ModelName(2) = "QUL230";
    RecCount(2) = 4;
    FuncRedimData();
    EXPECT_EQ(DataRec(2).MV2.UBound(), 4);
    // QUL230 resizes MV2 to 4 but not PV3, which keeps the size 5 from the QUL4400 load.
    EXPECT_EQ(DataRec(2).PV3.UBound(), 5);
}
