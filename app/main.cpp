/*
 * Starts the application: the start-up checks, where an existing instance ends the program with 0,
 * then command registration, and then the main window, published in MDIForm1 only while the event
 * loop runs.
 */
#include <QApplication>

#include "MDIForm1.h"
#include "commands.h"
#include "frmDialog.h"
#include "modDefine.h"
#include "opentrace.h"
#include "toolpictures.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Tarvello");
    app.setWindowIcon(tv::ToolPicture(7));
    if (!tv::frmDialog_Load(QCoreApplication::applicationDirPath())) return 0;
    tv::RegisterCommands();
    tv::MainForm main;
    tv::MDIForm1 = &main;
    main.MDIForm_Load();
    main.show();
    tv::OpenTrace::InstallFromEnvironment(main);
    const int rc = app.exec();
    tv::MDIForm1 = nullptr;
    return rc;
}
