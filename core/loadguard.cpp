#include "loadguard.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "error.h"
#include "modDefine.h"

namespace tv {
namespace {

// The loads running, the outer one first: at most a file read and the CSV read inside it.
std::vector<const LoadGuard*> running;
int busyLoads = 0;
uint64_t eventRounds = 0;
std::function<void()> loadsEnded;

// A file read runs the CSV reader inside itself; any other load refuses a second one.
bool MayStart(LoadKind kind) {
    if (running.empty()) return true;
    return running.size() == 1 && running.front()->Kind() == LoadKind::FileRead &&
           kind == LoadKind::CsvRead;
}

// The hourglass over the whole main window: whichever window the user turns to while a load
// lets window events run, the viewer shows it is busy.
void ShowMainBusy(bool busy) {
    QWidget* main = MDIForm1 ? MDIForm1->Window() : nullptr;
    if (!main) return;
    if (busy)
        main->setCursor(Qt::WaitCursor);
    else
        main->unsetCursor();
}

}  // namespace

LoadGuard::LoadGuard(LoadKind kind) : kind_(kind) {
    if (!MayStart(kind)) return;
    held_ = true;
    running.push_back(this);
    if (kind == LoadKind::CsvRead) BecomeBusy();
}

LoadGuard::~LoadGuard() {
    if (!held_) return;
    running.erase(std::find(running.begin(), running.end(), this));
    if (!busy_ || --busyLoads > 0) return;
    ShowMainBusy(false);
    if (loadsEnded) loadsEnded();
}

void LoadGuard::BecomeBusy() {
    if (!held_) Fail("A load that was refused cannot become busy");
    if (busy_) return;
    busy_ = true;
    if (busyLoads++ == 0) ShowMainBusy(true);
}

void LoadGuard::LetEventsRun() {
    if (!held_) Fail("A load that was refused lets no window events run");
    ++eventRounds;
    QCoreApplication::processEvents();
}

bool LoadGuard::Running() {
    return !running.empty();
}

bool LoadGuard::Running(LoadKind kind) {
    return std::any_of(running.begin(), running.end(),
                       [kind](const LoadGuard* g) { return g->Kind() == kind; });
}

bool LoadGuard::Busy() {
    return busyLoads > 0;
}

uint64_t LoadGuard::EventRounds() {
    return eventRounds;
}

void LoadGuard::OnLoadsEnded(std::function<void()> handler) {
    loadsEnded = std::move(handler);
}

}  // namespace tv
