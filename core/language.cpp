#include "language.h"

#include "modDefine.h"
#include "profile.h"

namespace tv {

QString LanguageFile(const QString& code) {
    if (code == "KOR") return "DataString-rKR.xml";
    if (code == "ENG") return "DataString-rUS.xml";
    if (code == "CHR") return "DataString-rCH.xml";
    return {};
}

void LoadLanguage() {
    try {
        const QString name = LanguageFile(LangCode);
        // Without a language file every key counts as missing.
        const QString file = name.isEmpty() ? QString() : AppPath + name;
        struct Section {
            const char* name;
            VbArray<QString>* table;
            int buffer;
        };
        const Section sections[] = {
            {"MDIForm", &Lang.MDIFormText, 50},   {"Graph", &Lang.GraphText, 100},
            {"Digital", &Lang.DigitalText, 50},   {"Find", &Lang.FindText, 50},
            {"Process", &Lang.ProcessText, 100},  {"Fileinfo", &Lang.FileinfoText, 50},
            {"GraphSet", &Lang.GraphSetText, 50}, {"Dialog", &Lang.DialogText, 50},
        };
        for (const Section& s : sections) {
            for (int64_t key = 1; key <= s.table->UBound(); ++key) {
                const QString value =
                    file.isEmpty()
                        ? QString()
                        : GetPrivateProfileString(s.name, QString::number(key), "", s.buffer, file);
                // The text is what stands before the first "/" (all of it when none is seen).
                const qsizetype slash = value.indexOf('/');
                (*s.table)(key) = slash < 0 ? value : value.left(slash);
            }
        }
    } catch (const RuntimeError&) {
        // Ends here; texts read before keep their new values.
    }
}

}  // namespace tv
