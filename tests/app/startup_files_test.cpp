// Start-up with a settings file or a language file that cannot be read.
#include <QDir>
#include <QFile>
#include <random>

#include "settings.h"
#include "test_files.h"
#include "viewer_fixture.h"

using namespace tv;
using tv::test::ReadFile;
using tv::test::ViewerTest;
using tv::test::WriteFile;

namespace {

QByteArray Garble(int size) {
    std::mt19937 random(7);
    QByteArray bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
}

struct StartCase {
    const char* name;
    const char* language;     // written over the default settings unless null
    const char* settings;     // the whole SetGraphInfo.ini instead, unless null
    bool garbleSettings;      // SetGraphInfo.ini holds random bytes
    const char* removed[2];   // language files taken away
    const char* garbled;      // a language file of random bytes
    const char* fileCaption;  // what M_File shows after start-up
    const char* told;         // what the one box names, or null for no box
    bool setAside;            // the unreadable settings kept as SetGraphInfo.ini.bak
    int plotWidth;
    const char* langCode;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

const StartCase kCases[] = {
    {"EmptySettings",
     nullptr,
     "",
     false,
     {},
     nullptr,
     "파일",
     "SetGraphInfo.ini.bak",
     true,
     1,
     "KOR"},
    {"GarbledSettings",
     nullptr,
     nullptr,
     true,
     {},
     nullptr,
     "파일",
     "SetGraphInfo.ini.bak",
     true,
     1,
     "KOR"},
    {"MissingEnglish",
     "ENG",
     nullptr,
     false,
     {"DataString-rUS.xml"},
     nullptr,
     "파일",
     "DataString-rUS.xml",
     false,
     1,
     "ENG"},
    {"GarbledEnglish",
     "ENG",
     nullptr,
     false,
     {},
     "DataString-rUS.xml",
     "파일",
     "DataString-rUS.xml",
     false,
     1,
     "ENG"},
    {"MissingKorean",
     nullptr,
     nullptr,
     false,
     {"DataString-rKR.xml"},
     nullptr,
     "파일",
     "DataString-rKR.xml",
     false,
     1,
     "KOR"},
    {"GarbledChineseWithoutKorean",
     "CHR",
     nullptr,
     false,
     {"DataString-rKR.xml"},
     "DataString-rCH.xml",
     "파일",
     "DataString-rCH.xml",
     false,
     1,
     "CHR"},
    {"SomeKeys",
     nullptr,
     "[Language]\r\nLanguage=ENG\r\n",
     false,
     {},
     nullptr,
     "File",
     nullptr,
     false,
     0,
     "ENG"},
};

class StartFilesTest : public ViewerTest, public ::testing::WithParamInterface<StartCase> {
  protected:
    std::vector<Setting> ExtraSettings() const override {
        if (!GetParam().language) return {};
        return {{"Language", "Language", GetParam().language}};
    }
    void BeforeStart() override {
        const StartCase& c = GetParam();
        const QString settings = Dir() + "SetGraphInfo.ini";
        if (c.settings) WriteFile(settings, c.settings);
        if (c.garbleSettings) WriteFile(settings, Garble(3000));
        before_ = ReadFile(settings);
        for (const char* name : c.removed) {
            if (name) {
                ASSERT_TRUE(QFile::remove(Dir() + name)) << name;
            }
        }
        if (c.garbled) WriteFile(Dir() + c.garbled, Garble(3000));
    }
    QByteArray before_;
};

}  // namespace

TEST_P(StartFilesTest, MenusHaveCaptionsAndTheUserIsToldWhatWasReplaced) {
    const StartCase& c = GetParam();
    EXPECT_EQ(Main().Menu("M_File").Caption(), QString(c.fileCaption));
    EXPECT_EQ(Main().Menu("MV_Language").Caption(), Lang.MDIFormText(25));
    EXPECT_FALSE(Lang.MDIFormText(25).isEmpty());
    for (int b = 1; b <= 15; ++b) EXPECT_FALSE(Main().ToolButton(b).Caption().isEmpty()) << b;
    if (c.told) {
        ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
        EXPECT_TRUE(RecordedMsgBoxes()[0].text.contains(c.told))
            << RecordedMsgBoxes()[0].text.toStdString();
    } else {
        EXPECT_TRUE(RecordedMsgBoxes().empty());
    }
    const QString aside = Dir() + "SetGraphInfo.ini.bak";
    EXPECT_EQ(QFile::exists(aside), c.setAside);
    if (c.setAside) {
        // Nothing lost: the old file beside the new one, made from the defaults and read.
        EXPECT_EQ(ReadFile(aside), before_);
        EXPECT_EQ(ReadFile(Dir() + "SetGraphInfo.ini"),
                  ReadFile(Dir() + "SetGraphInfo.default.ini"));
        EXPECT_EQ(PlotColor(1), 255);
    } else {
        // A file with some keys is read as it stands.
        EXPECT_EQ(ReadFile(Dir() + "SetGraphInfo.ini"), before_);
    }
    EXPECT_EQ(PlotWidth, c.plotWidth);
    EXPECT_EQ(LangCode, c.langCode);
}

INSTANTIATE_TEST_SUITE_P(Files, StartFilesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
