/*
 * Loads the program at start-up in a fixed order: AppPath gets a trailing separator, then settings
 * and language are loaded, and only then comes the instance check, whose message is a language
 * text.
 */
#include "frmDialog.h"

#include <QDir>
#include <QStringList>

#include "instance.h"
#include "language.h"
#include "modDefine.h"
#include "msgbox.h"
#include "settings.h"

namespace tv {

bool frmDialog_Load(const QString& programFolder) {
    AppPath = QDir::toNativeSeparators(programFolder);
    if (!AppPath.endsWith(QDir::separator())) AppPath += QDir::separator();
    LoadGraphInfo();
    LoadLanguage();
    if (PrevInstance("Tarvello")) {
        MsgBox(Lang.DialogText(2), "Error");
        return false;
    }
    // What start-up had to replace is told once, in one box.
    QStringList replaced;
    // Only non-empty notes join the box, separated by a blank line; when neither is set, no box is
    // shown.
    for (const QString& line : {SettingsReplacement(), LanguageReplacement()})
        if (!line.isEmpty()) replaced << line;
    if (!replaced.isEmpty()) MsgBox(replaced.join("\n\n"), "파일 확인", MsgIcon::Exclamation);
    return true;
}

}  // namespace tv
