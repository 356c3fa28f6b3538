#include "csvreader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <exception>
#include <limits>
#include <memory>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#else
#include <QFileInfo>
#endif

#include "bigalloc.h"
#include "csvdecode.h"
#include "cwgraph.h"
#include "cwslide.h"
#include "error.h"
#include "modDefine.h"
#include "modeltable.h"
#include "windowsystem.h"
#include "workers.h"

namespace tv {
namespace {

// The start time of the file counted last, for the parse that follows, and the bytes of its
// value fields to size the texts with.
DateTime startTime = 0;
std::array<int64_t, 9> valueBytes{};
// A load lets window events run; a second load must not begin inside it.
bool loadRunning = false;

class RunningLoad {
  public:
    RunningLoad() { loadRunning = true; }
    ~RunningLoad() { loadRunning = false; }

  private:
    const BusyLoad busy_;
};

// Loads running, one inside another when a combine and a CSV load overlap.
int busyLoads = 0;
std::function<void()> loadsEnded;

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

// What tells a file's content changed: its identity, size and time of last change.
struct FileStamp {
    bool known = false;
    int64_t device = 0, inode = 0, size = 0, seconds = 0, nanoseconds = 0;
    bool operator==(const FileStamp& o) const {
        return known && o.known && device == o.device && inode == o.inode && size == o.size &&
               seconds == o.seconds && nanoseconds == o.nanoseconds;
    }
};

FileStamp StampOf(const QString& path) {
    FileStamp s;
#if defined(Q_OS_UNIX)
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.device = static_cast<int64_t>(st.st_dev);
    s.inode = static_cast<int64_t>(st.st_ino);
    s.size = static_cast<int64_t>(st.st_size);
    s.seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    s.nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
#else
    const QFileInfo info(path);
    if (!info.isFile()) return s;
    s.size = info.size();
    s.seconds = info.lastModified().toMSecsSinceEpoch();
#endif
    s.known = true;
    return s;
}

// A count on the workers: done is set once count or failure holds its outcome.
struct PendingCount {
    QString path;
    FileStamp stamp;  // before the count began
    CsvCount count;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    std::atomic<bool> stop{false};  // a count begun ahead that no load will take up
};

struct CountStopped : std::exception {
    const char* what() const noexcept override { return "Count stopped"; }
};

void RunCount(PendingCount& c) {
    try {
        c.count = CountCsvFile(c.path, [&c] {
            if (c.stop.load(std::memory_order_relaxed)) throw CountStopped();
        });
    } catch (...) {
        c.failure = std::current_exception();
    }
    c.done.store(true, std::memory_order_release);
}

void WaitForCount(const PendingCount& c) {
    WorkerPool& pool = WorkerPool::Get();
    while (!c.done.load(std::memory_order_acquire))
        if (!pool.RunOne()) pool.WaitForAny(std::chrono::milliseconds(1));
}

// The count begun by the read-ahead, until a load takes it up or the read-ahead ends.
std::shared_ptr<PendingCount> aheadCount;

// A count begun ahead and not taken up stops; its task holds all it uses.
void DropAheadCount() {
    if (aheadCount) aheadCount->stop.store(true);
    aheadCount.reset();
}

// A count of the file begun on the workers; stamp: the file as it was when it began, known
// for a count begun ahead.
std::shared_ptr<PendingCount> StartCount(const QString& path, FileStamp stamp = {}) {
    auto pending = std::make_shared<PendingCount>();
    pending->path = path;
    pending->stamp = stamp;
    WorkerPool::Get().Submit([pending] { RunCount(*pending); });
    return pending;
}

void CountRecords(int k, const QString& path) {
    RecCount(k) = 0;
    // The count is led from a worker, so that it goes on at full speed while this thread draws
    // the repaint the open owes; this thread then helps with it. A count the read-ahead began
    // on this very file is taken up, when the file has not changed since it began.
    std::shared_ptr<PendingCount> pending;
    if (aheadCount && aheadCount->path == path) pending = std::move(aheadCount);
    DropAheadCount();
    if (!pending) pending = StartCount(path);
    PayRepaint();
    WaitForCount(*pending);
    if (pending->stamp.known && !(StampOf(path) == pending->stamp)) {
        pending = StartCount(path);
        WaitForCount(*pending);
    }
    if (pending->failure) std::rethrow_exception(pending->failure);
    const CsvCount& count = pending->count;
    if (count.records > std::numeric_limits<int32_t>::max()) Fail("Overflow");
    if (!count.found) return;  // the start time of an earlier count stays
    // A start time that cannot be built fails the count with no records claimed, so the
    // count never describes columns that were not sized for it.
    startTime = CsvStartTime(count.firstRecord);
    valueBytes = count.valueBytes;
    RecCount(k) = static_cast<int32_t>(count.records);
}

void ShowBusy(GraphWindowFace* w, bool busy) {
    if (!w) return;
    w->SetMousePointer(busy ? 11 : 0);
    if (w->Frame1) w->Frame1->setVisible(busy);
    if (busy && w->Label6) w->Label6->SetCaption(Lang.GraphText(26) + QString(35, '.'));
}

// False when another reader replaced the set's columns while window events ran; the set
// then belongs to that load and is left as it made it.
bool ParseRecords(int k, const QString& path) {
    // The columns this load sized, whatever a handler that runs meanwhile does to the set.
    const WindowData columns = DataRec(k);
    const auto ours = columns.Time.Store();
    auto stillOurs = [&] { return DataRec(k).Time.Store() == ours; };
    const int64_t count = RecCount(k);
    const int v = CsvValueCount(ModelName(k), AllChannelsOf(k));
    // Handlers that run meanwhile see the records stored so far, and no others: workers
    // write the rest as they run.
    RecCount(k) = 0;
    if (TimeColumn times = columns.Time; times.Sized()) {
        const TimeFill nothingStoredYet(times);  // the times, like the texts, from none
    }
    GraphWindowFace* w = frmObject(k);
    ShowBusy(w, true);
    int64_t stored = 0;
    try {
        if (v > 0 && stillOurs()) {
            CsvParseOut out;
            out.time = columns.Time;
            for (int j = 1; j <= v; ++j)
                out.slot[static_cast<size_t>(j - 1)] = SlotColumn(columns, j);
            // Window events run at a bounded rate from this thread, never once per line.
            QElapsedTimer since;
            since.start();
            auto yield = [&] {
                if (since.elapsed() < 30 || !QCoreApplication::instance()) return;
                if (stillOurs()) RecCount(k) = static_cast<int32_t>(out.time.Filled());
                QCoreApplication::processEvents();
                since.restart();
            };
            stored = ParseCsvFile(path, startTime, count, v, out, yield, &valueBytes).stored;
        }
    } catch (const std::exception&) {
        // The parse ends silently; the records stored before stay.
    }
    ShowBusy(w, false);
    if (!stillOurs()) return false;
    // The count now says how many records the columns really hold.
    RecCount(k) = static_cast<int32_t>(stored);
    return true;
}

void DrawPlots(int k, CWGraph& graph) {
    WindowData& d = DataRec(k);
    const int64_t n = RecCount(k);
    const QString& model = ModelName(k);
    const int v = CsvValueCount(model, AllChannelsOf(k));
    if (PlotsFourFiveOnAxis3(model, v)) {
        graph.Plots(4).SetYAxis(3);
        graph.Plots(5).SetYAxis(3);
    }
    for (int p = 1; p <= v; ++p) graph.Plots(p).PlotXvsY(d.Time, SlotColumn(d, p), n);
}

}  // namespace

BusyLoad::BusyLoad() {
    if (busyLoads++ == 0) ShowMainBusy(true);
}

BusyLoad::~BusyLoad() {
    if (--busyLoads > 0) return;
    ShowMainBusy(false);
    if (loadsEnded) loadsEnded();
}

bool LoadBusy() {
    return busyLoads > 0;
}

void OnLoadsEnded(std::function<void()> handler) {
    loadsEnded = std::move(handler);
}

CsvReadAhead::CsvReadAhead(const QString& path) {
    DropAheadCount();
    const FileStamp stamp = StampOf(path);
    if (stamp.known) aheadCount = StartCount(path, stamp);
}

CsvReadAhead::~CsvReadAhead() {
    DropAheadCount();
}

void FuncCountCsvRecords(const QString& path) {
    CountRecords(frmNo, path);
}

void FuncParseCsvData(const QString& path) {
    if (loadRunning) return;
    RunningLoad guard;
    ParseRecords(frmNo, path);
}

void FuncReadCsvFile(CWGraph& graph, const QString& path) {
    if (loadRunning) return;
    RunningLoad guard;
    const int k = frmNo;  // the set this load works on, whatever becomes current meanwhile
    try {
        CountRecords(k, path);
        // The columns and the parse's storage are made first and then filled in together.
        BigFillGroup fillTogether;
        FuncRedimData();  // nothing has yielded since the start, so frmNo is still k
        if (!ParseRecords(k, path)) return;
        const int64_t n = RecCount(k);
        if (n == 0) return;  // nothing stored: the earlier times and plots stay
        const WindowData& d = DataRec(k);
        TimeFirst(k) = d.Time(1);
        TimeLast(k) = d.Time(n);
        GraphWindowFace* w = frmObject(k);
        if (!w || !w->CWGraph1 || !w->CWSlide7) Fail("Object variable not set");
        w->CWGraph1->Axes(1).SetMinMax(static_cast<double>(TimeFirst(k)),
                                       static_cast<double>(TimeLast(k)));
        w->CWSlide7->Axis().SetMinimum(static_cast<double>(d.Time(1)));
        w->CWSlide7->Axis().SetMaximum(static_cast<double>(d.Time(n)));
        graph.SetChartLength(n);
        graph.ClearData();
        DrawPlots(k, graph);
    } catch (const std::exception&) {
        // Silent: the steps done before stay done.
    }
}

}  // namespace tv
