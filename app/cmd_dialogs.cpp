// The commands that open the display settings and the export's save dialog.
#include "cmd_dialogs.h"

#include "MDIForm1.h"
#include "commondialog.h"
#include "error.h"
#include "export.h"
#include "frmDataGraphSet.h"
#include "modDefine.h"
#include "modeltable.h"
#include "msgbox.h"

namespace tv {

void M_DisplaySet_Click() {
    ShowDataGraphSet();
}

void MF_Excel_Click(MainForm& main) {
    const int k = frmNo;
    const QString kind = FilePath(k).right(4).toUpper();
    const bool fromMemory = DeliveredBy(ModelName(k), kDatFile);
    // A DAT file of any other model holds nothing the export could write; read as a LOG file
    // it would give a file of header bytes.
    if ((kind != ".LOG" && kind != ".DAT") || (kind == ".DAT" && !fromMemory)) {
        MsgBox(Lang.MDIFormText(9), "File Name Check");
        return;
    }
    try {
        CommonDialog dialog(main.Window());
        dialog.InitDir = AppPath;
        dialog.FileName.clear();
        dialog.Filter = "All Files (*.*) |*.*|Excel Files (*.csv)|*.csv";
        dialog.FilterIndex = 2;
        dialog.ShowSave();
        const QString target = dialog.FileName;
        if (target.isEmpty()) return;
        if (fromMemory)
            FuncWriteExcelFileMem(FilePath(k), target);
        else
            FuncWriteExcelFile(FilePath(k), target);
    } catch (const std::exception&) {
        // The export ends silently; its routines log their own failures.
    }
}

void RegisterDialogCommands() {
    MainForm::RegisterCommand("M_DisplaySet", [](MainForm&) { M_DisplaySet_Click(); });
    MainForm::RegisterCommand("MF_Excel", [](MainForm& main) { MF_Excel_Click(main); });
}

}  // namespace tv
