#include "commands.h"

#include <QApplication>

#include "MDIForm1.h"
#include "cmd_print.h"
#include "cmd_view.h"

namespace tv {

void RegisterCommands() {
    MainForm::RegisterCommand("M_Exit", [](MainForm& main) { main.close(); });
    RegisterViewCommands();
    RegisterPrintCommands();
}

}  // namespace tv
