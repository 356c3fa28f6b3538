/*
 * Times a file open with an event filter on the whole application. Before the start, Return or
 * Enter pressed while a modal widget is active starts the clock and notes the resident memory.
 * After that, paints of widgets inside a CWGraph, and of widgets in the watched window until its
 * first paint, are delivered by the filter itself so their end can be timed. The first graph paint
 * whose first plot has drawn points fixes the graph time, the peak memory and the point count,
 * writes one line and ends all timing.
 */
#include "opentrace.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <cstring>
#include <fstream>
#include <string>

#include "cwgraph.h"

namespace tv {
namespace {

double StatusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key) + 1)) / 1024.0;
    return 0;
}

CWGraph* GraphOf(QObject* o) {
    // Walks up the parents, so a child widget of a graph counts as that graph.
    for (; o; o = o->parent())
        if (auto* g = qobject_cast<CWGraph*>(o)) return g;
    return nullptr;
}

}  // namespace

double ResidentMb() {
    return StatusMb("VmRSS:");
}
double PeakResidentMb() {
    return StatusMb("VmHWM:");
}

// Parented to qApp, so it is deleted with the application; the filter sees the events of every
// object.
OpenTrace::OpenTrace(QWidget* window) : QObject(qApp), window_(window) {
    qApp->installEventFilter(this);
}

OpenTrace::~OpenTrace() {
    if (qApp) qApp->removeEventFilter(this);
}

void OpenTrace::Start() {
    started_ = true;
    graphMs_ = repaintMs_ = -1;
    startRssMb_ = ResidentMb();
    clock_.start();
}

bool OpenTrace::eventFilter(QObject* watched, QEvent* e) {
    // Keys start the clock only while a trace file is set and timing has not begun; the key itself
    // still passes on.
    if (!started_ && !file_.isEmpty() && e->type() == QEvent::KeyPress &&
        QApplication::activeModalWidget()) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) Start();
        return false;
    }
    // inside_ keeps the re-sent paint from being caught again, and a set graphMs_ ends all timing.
    if (!started_ || e->type() != QEvent::Paint || inside_ || graphMs_ >= 0) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    CWGraph* graph = GraphOf(w);
    const bool repaint = repaintMs_ < 0 && w->window() == window_;
    if (!graph && !repaint) return false;
    // The paint is delivered here, so that its end can be seen.
    inside_ = true;
    QCoreApplication::sendEvent(w, e);
    inside_ = false;
    const double ms = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    if (repaint) repaintMs_ = ms;
    // A graph paint with no drawn points yet can set repaintMs_ but leaves the timing running.
    if (graph && graph->Plots(1).DrawnPointCount() > 0) {
        graphMs_ = ms;
        peakRssMb_ = PeakResidentMb();
        points_ = graph->Plots(1).PointCount();
        Write(QString("open graph_ms=%1 repaint_ms=%2 points=%3 start_mb=%4 peak_mb=%5")
                  .arg(graphMs_, 0, 'f', 1)
                  .arg(repaintMs_, 0, 'f', 1)
                  .arg(points_)
                  .arg(startRssMb_, 0, 'f', 1)
                  .arg(peakRssMb_, 0, 'f', 1));
    }
    // The paint has already been delivered above, so it is consumed here and not delivered twice.
    return true;
}

void OpenTrace::Write(const QString& line) const {
    if (file_.isEmpty()) return;
    // The file is opened for append on each line, so every line is on disk as soon as it is
    // written.
    QFile f(file_);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        f.write((line + '\n').toUtf8());
}

void OpenTrace::InstallFromEnvironment(QWidget& mainWindow) {
    const QString file = qEnvironmentVariable("TARVELLO_TRACE_OPEN");
    if (file.isEmpty()) return;
    auto* trace = new OpenTrace(&mainWindow);
    trace->file_ = file;
    // Once the window is shown and its first events are through.
    QTimer::singleShot(200, trace, [trace, &mainWindow] {
        auto* bar = mainWindow.findChild<QToolBar*>("Toolbar");
        QAction* open = bar ? bar->findChild<QAction*>("Button1") : nullptr;
        QWidget* button = open ? bar->widgetForAction(open) : nullptr;
        const QPoint at = button ? button->mapToGlobal(button->rect().center()) : QPoint(-1, -1);
        trace->Write(QString("ready open_button=%1,%2").arg(at.x()).arg(at.y()));
    });
}

}  // namespace tv
