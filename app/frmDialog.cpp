#include "frmDialog.h"

#include <QDir>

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
    return true;
}

}  // namespace tv
