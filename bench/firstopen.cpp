// The first open of a data file as a user meets it: a fresh viewer (main window shown, nothing
// loaded before), the open command run as its menu item runs it, with the file dialog's answer
// scripted. Times, in this process, from the answer to the end of the first paint of the graph
// that shows the file's data, and reports that with the memory the open took, on one line:
//   open_ms=... records=... file_mb=... base_mb=... peak_mb=... peak_over_file=...
// Run it once per figure: a second open in the same process would find its memory ready.
// Usage: firstopen <program-folder> <data-file>
//   The program folder holds the viewer's language files, icons and settings.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

#include "MDIForm1.h"
#include "commands.h"
#include "commondialog.h"
#include "frmDialog.h"
#include "instance.h"
#include "modDefine.h"
#include "msgbox.h"
#include "opentrace.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: firstopen <program-folder> <data-file>\n");
        return 2;
    }
    QApplication app(argc, argv);
    using namespace tv;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    SetInstanceLockFolder(folder);  // a viewer running on this machine is not this one
    RecordMsgBoxes(true);           // a message would wait for a click
    if (!frmDialog_Load(folder)) return 1;
    RegisterCommands();
    MainForm main;
    MDIForm1 = &main;
    main.MDIForm_Load();
    main.resize(1600, 1000);
    main.show();
    // The viewer idle and drawn, as the user sees it before choosing the file.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    OpenTrace watch(&main);
    CommonDialog::Script({{path}});
    QElapsedTimer clock;
    watch.Start();
    clock.start();
    main.Click("MF_Open");
    const double commandMs = clock.nsecsElapsed() / 1e6;
    while (watch.GraphMs() < 0 && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (watch.GraphMs() < 0) {
        std::fprintf(stderr, "firstopen: the graph was not drawn with data\n");
        return 1;
    }
    const double baseMb = watch.StartRssMb();
    const double peakMb = watch.PeakRssMb() - baseMb;
    const double fileMb = QFileInfo(path).size() / 1048576.0;
    std::printf(
        "open_ms=%.1f command_ms=%.1f records=%d file_mb=%.1f base_mb=%.1f peak_mb=%.1f "
        "peak_over_file=%.2f\n",
        watch.GraphMs(), commandMs, RecCount(1), fileMb, baseMb, peakMb, peakMb / fileMb);
    std::fflush(stdout);
    MDIForm1 = nullptr;
    return 0;
}
