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
#include <QEvent>
#include <QFileInfo>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "MDIForm1.h"
#include "commands.h"
#include "commondialog.h"
#include "cwgraph.h"
#include "frmDialog.h"
#include "instance.h"
#include "modDefine.h"
#include "msgbox.h"

namespace {

double StatusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key) + 1)) / 1024.0;
    return 0;
}

// Notes the end of the first paint of the graph with data in it.
class PaintWatch : public QObject {
  public:
    PaintWatch(tv::CWGraph* graph, QElapsedTimer& clock) : graph_(graph), clock_(clock) {}
    double endMs = -1;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || inside_ || endMs >= 0) return false;
        // The paint is delivered here, so that its end can be seen.
        inside_ = true;
        QCoreApplication::sendEvent(o, e);
        inside_ = false;
        if (graph_->Plots(1).PointCount() > 0) endMs = clock_.nsecsElapsed() / 1e6;
        return true;
    }

  private:
    tv::CWGraph* graph_;
    QElapsedTimer& clock_;
    bool inside_ = false;
};

}  // namespace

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

    CWGraph* graph = frmObject(1) ? frmObject(1)->CWGraph1 : nullptr;
    if (!graph) return 1;
    QElapsedTimer clock;
    PaintWatch watch(graph, clock);
    graph->installEventFilter(&watch);
    for (QWidget* child : graph->findChildren<QWidget*>()) child->installEventFilter(&watch);

    const double baseMb = StatusMb("VmRSS:");
    CommonDialog::Script({{path}});
    clock.start();
    main.Click("MF_Open");
    const double commandMs = clock.nsecsElapsed() / 1e6;
    while (watch.endMs < 0 && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (watch.endMs < 0) {
        std::fprintf(stderr, "firstopen: the graph was not drawn with data\n");
        return 1;
    }
    const double peakMb = StatusMb("VmHWM:");
    const double fileMb = QFileInfo(path).size() / 1048576.0;
    std::printf(
        "open_ms=%.1f command_ms=%.1f records=%d file_mb=%.1f base_mb=%.1f peak_mb=%.1f "
        "peak_over_file=%.2f\n",
        watch.endMs, commandMs, RecCount(1), fileMb, baseMb, peakMb - baseMb,
        (peakMb - baseMb) / fileMb);
    std::fflush(stdout);
    MDIForm1 = nullptr;
    return 0;
}
