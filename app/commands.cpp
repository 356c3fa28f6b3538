#include "commands.h"

#include <QApplication>

#include "MDIForm1.h"

namespace tv {

void RegisterCommands() {
    MainForm::RegisterCommand("M_Exit", [](MainForm& main) { main.close(); });
}

}  // namespace tv
