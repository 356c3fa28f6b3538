// Language files: every text is what its value holds before the first "/", as far as the read
// buffer of its section sees; never more bytes than the buffer holds, never half a character.
#include <QString>

#include "codepage.h"
#include "fuzz_check.h"
#include "language.h"
#include "modDefine.h"
#include "profile.h"

using namespace tv;
using fuzzcheck::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kCodes[] = {"KOR", "ENG", "CHR"};
    LangCode = kCodes[size % 3];
    AppPath = QString::fromStdString(fuzzcheck::Scratch() + "/");
    const QString file = AppPath + LanguageFile(LangCode);
    fuzzcheck::WriteWhole(file.toStdString(),
                          std::string_view(reinterpret_cast<const char*>(data), size));
    Lang = LangTable{};
    LoadLanguage();
    // A file without a single text gives the Korean texts instead of its own.
    if (!LanguageReplacement().isEmpty()) return 0;

    struct Section {
        const char* name;
        const VbArray<QString>& table;
        int buffer;
    };
    const Section sections[] = {
        {"MDIForm", Lang.MDIFormText, 50},   {"Graph", Lang.GraphText, 100},
        {"Digital", Lang.DigitalText, 50},   {"Find", Lang.FindText, 50},
        {"Process", Lang.ProcessText, 100},  {"Fileinfo", Lang.FileinfoText, 50},
        {"GraphSet", Lang.GraphSetText, 50}, {"Dialog", Lang.DialogText, 50},
    };
    for (const Section& s : sections) {
        for (int64_t key = 1; key <= s.table.UBound(); ++key) {
            const QString text = s.table(key);
            const std::string where = std::string(s.name) + " " + std::to_string(key);
            const QString whole =
                GetPrivateProfileString(s.name, QString::number(key), "", 1 << 20, file);
            Check(!text.contains('/'), where + ": no slash in a text");
            // A byte that is no character of the code page counts as one, shown as three.
            Check(
                text.contains(QChar::ReplacementCharacter) || ToSystemBytes(text).size() < s.buffer,
                where + ": within the read buffer");
            Check(whole.startsWith(text), where + ": the start of its value, whole characters");
            const qsizetype slash = whole.indexOf('/');
            if (slash >= 0 && !whole.contains(QChar::ReplacementCharacter) &&
                ToSystemBytes(whole.left(slash + 1)).size() < s.buffer)
                Check(text == whole.left(slash), where + ": the text before the first slash");
        }
    }
    return 0;
}
