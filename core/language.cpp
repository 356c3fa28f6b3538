#include "language.h"

#include <QFile>
#include <vector>

#include "modDefine.h"
#include "profile.h"

namespace tv {

QString LanguageFile(const QString& code) {
    if (code == "KOR") return "DataString-rKR.xml";
    if (code == "ENG") return "DataString-rUS.xml";
    if (code == "CHR") return "DataString-rCH.xml";
    return {};
}

namespace {

constexpr const char* kKoreanFile = "DataString-rKR.xml";
// The Korean texts built into the program, for a viewer whose own files are all lost.
constexpr const char* kBuiltInKorean = ":/lang/DataString-rKR.xml";

struct Section {
    const char* name;
    VbArray<QString>* table;
    int buffer;
};

// In the order the files are read.
std::vector<Section> Sections() {
    return {
        {"MDIForm", &Lang.MDIFormText, 50},   {"Graph", &Lang.GraphText, 100},
        {"Digital", &Lang.DigitalText, 50},   {"Find", &Lang.FindText, 50},
        {"Process", &Lang.ProcessText, 100},  {"Fileinfo", &Lang.FileinfoText, 50},
        {"GraphSet", &Lang.GraphSetText, 50}, {"Dialog", &Lang.DialogText, 50},
    };
}

bool HoldsAnyText(const QByteArray& data) {
    for (const Section& s : Sections())
        for (int64_t key = 1; key <= s.table->UBound(); ++key)
            if (ProfileHasKey(data, s.name, QString::number(key))) return true;
    return false;
}

// The bytes of the Korean texts for a language file that is missing or holds no text: the
// Korean file beside the program, or the copy built into it. Sets the note of what was taken.
QByteArray KoreanInstead(const QString& name, QString& note) {
    QByteArray data;
    if (name != kKoreanFile && ReadProfile(AppPath + kKoreanFile, data) && HoldsAnyText(data)) {
        note = QString(
                   "%1 파일을 읽을 수 없어 한국어 파일(%2)을 사용합니다.\n"
                   "%1 could not be read; the Korean texts of %2 are used.")
                   .arg(name, kKoreanFile);
        return data;
    }
    QFile builtIn(kBuiltInKorean);
    data = builtIn.open(QIODevice::ReadOnly) ? builtIn.readAll() : QByteArray();
    note = QString(
               "%1 파일을 읽을 수 없어 프로그램에 내장된 한국어 텍스트를 사용합니다.\n"
               "%1 could not be read; the Korean texts built into the program are used.")
               .arg(name);
    return data;
}

QString languageReplacement;

}  // namespace

void LoadLanguage() {
    languageReplacement.clear();
    try {
        const QString name = LanguageFile(LangCode);
        // Without a language file every key counts as missing.
        QByteArray data;
        if (!name.isEmpty() && (!ReadProfile(AppPath + name, data) || !HoldsAnyText(data)))
            data = KoreanInstead(name, languageReplacement);
        for (const Section& s : Sections()) {
            for (int64_t key = 1; key <= s.table->UBound(); ++key) {
                const QString value =
                    ProfileString(data, s.name, QString::number(key), "", s.buffer);
                // The text is what stands before the first "/" (all of it when none is seen).
                const qsizetype slash = value.indexOf('/');
                (*s.table)(key) = slash < 0 ? value : value.left(slash);
            }
        }
    } catch (const RuntimeError&) {
        // Ends here; texts read before keep their new values.
    }
}

const QString& LanguageReplacement() {
    return languageReplacement;
}

}  // namespace tv
