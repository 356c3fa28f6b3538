/*
 * Fills the main window's command table: exit directly, then each command group through its own
 * register function.
 */
#include "commands.h"

#include <QApplication>

#include "MDIForm1.h"
#include "cmd_dialogs.h"
#include "cmd_open.h"
#include "cmd_print.h"
#include "cmd_timeaxis.h"
#include "cmd_view.h"
#include "cmd_zoom.h"

namespace tv {

void RegisterCommands() {
    MainForm::RegisterCommand("M_Exit", [](MainForm& main) { main.close(); });
    RegisterOpenCommand();
    RegisterTimeAxisCommands();
    RegisterZoomCommands();
    RegisterDialogCommands();
    RegisterViewCommands();
    RegisterPrintCommands();
}

}  // namespace tv
