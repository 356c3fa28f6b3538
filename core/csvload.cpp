#include "csvload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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

#include "csvdecode.h"
#include "csvreader.h"
#include "cwgraph.h"
#include "cwslide.h"
#include "error.h"
#include "modDefine.h"
#include "modeltable.h"
#include "windowsystem.h"
#include "workers.h"

namespace tv {
namespace {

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

// The count begun by the read-ahead, until a load takes it up or the read-ahead is dropped.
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

// The count the read-ahead began on this very file, taken up; any other stops.
std::shared_ptr<PendingCount> TakeUpAheadCount(const QString& path) {
    std::shared_ptr<PendingCount> pending;
    if (aheadCount && aheadCount->path == path) pending = std::move(aheadCount);
    DropAheadCount();
    return pending;
}

// The start time and value bytes of the last count that found a record, for the parse that
// follows it: a count that finds none leaves those of an earlier one.
struct FoundCount {
    DateTime start = 0;
    std::array<int64_t, 9> valueBytes{};
};
FoundCount lastFound;

// RecCount(k) = the records counted (0 until the count has its outcome, and for a count that
// found none). The count is led from a worker, so that it goes on at full speed while this
// thread draws the repaint the open owes; this thread then helps with it. A count taken up
// from the read-ahead is counted again when the file changed since it began.
int64_t CountRecords(int k, const QString& path) {
    RecCount(k) = 0;
    std::shared_ptr<PendingCount> pending = TakeUpAheadCount(path);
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
    if (!count.found) return 0;
    // A start time that cannot be built fails the count with no records claimed, so the
    // count never describes columns that were not sized for it.
    lastFound.start = CsvStartTime(count.firstRecord);
    lastFound.valueBytes = count.valueBytes;
    RecCount(k) = static_cast<int32_t>(count.records);
    return count.records;
}

void ShowBusy(GraphWindowFace* w, bool busy) {
    if (!w) return;
    w->SetMousePointer(busy ? 11 : 0);
    if (w->Frame1) w->Frame1->setVisible(busy);
    if (busy && w->Label6) w->Label6->SetCaption(Lang.GraphText(26) + QString(35, '.'));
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

uint64_t lastLoad = 0;

}  // namespace

CsvReadAhead::CsvReadAhead(const QString& path) {
    DropAheadCount();
    const FileStamp stamp = StampOf(path);
    if (stamp.known) aheadCount = StartCount(path, stamp);
}

void CsvReadAhead::Drop() {
    DropAheadCount();
}

CsvReadAhead::~CsvReadAhead() {
    Drop();
}

CsvLoad::CsvLoad(int k, const QString& path) : id_(++lastLoad), k_(k), path_(path) {
    guard_.emplace(LoadKind::CsvRead);
}

void CsvLoad::Check(uint64_t load, const char* step) const {
    if (Refused()) Fail(std::string("A refused load has no ") + step);
    if (load == 0 || load != id_)
        Fail(std::string("The ") + step + " takes the result of this load's step before it");
}

CsvLoad::Counted CsvLoad::Count() {
    Check(id_, "count");
    Counted counted;
    counted.records_ = CountRecords(k_, path_);
    counted.start_ = lastFound.start;
    counted.valueBytes_ = lastFound.valueBytes;
    counted.eventRounds_ = LoadGuard::EventRounds();
    counted.load_ = id_;
    return counted;
}

CsvLoad::Sized CsvLoad::Size(Counted counted) {
    Check(counted.load_, "sizing");
    if (counted.eventRounds_ != LoadGuard::EventRounds())
        Fail("Window events ran between the count and the sizing");
    // The columns and the parse's storage are made first and then filled in together.
    fillTogether_.emplace();
    // Nothing has let window events run since the count, so frmNo is still k and
    // RecCount(k) the records counted.
    FuncRedimData();
    Sized sized;
    sized.records_ = counted.records_;
    sized.start_ = counted.start_;
    sized.valueBytes_ = counted.valueBytes_;
    sized.load_ = id_;
    return sized;
}

CsvLoad::Sized CsvLoad::SizedByCaller() {
    Check(id_, "sizing");
    Sized sized;
    sized.records_ = RecCount(k_);
    sized.start_ = lastFound.start;
    sized.valueBytes_ = lastFound.valueBytes;
    sized.load_ = id_;
    return sized;
}

std::optional<CsvLoad::Parsed> CsvLoad::Parse(Sized sized) {
    Check(sized.load_, "parse");
    const int k = k_;
    // The columns this load sized, whatever a handler that runs meanwhile does to the set.
    const WindowData columns = DataRec(k);
    const auto ours = columns.Time.Store();
    auto stillOurs = [&] { return DataRec(k).Time.Store() == ours; };
    const int v = CsvValueCount(ModelName(k), AllChannelsOf(k));
    // Handlers that run meanwhile see the records stored so far, and no others: workers
    // write the rest as they run. The times, like the texts, count from none.
    RecCount(k) = 0;
    if (TimeColumn times = columns.Time; times.Sized()) times.ClearStored();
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
                guard_->LetEventsRun();
                since.restart();
            };
            stored =
                ParseCsvFile(path_, sized.start_, sized.records_, v, out, yield, &sized.valueBytes_)
                    .stored;
        }
    } catch (const std::exception&) {
        // The parse ends silently; the records stored before stay.
    }
    ShowBusy(w, false);
    // Whatever of the storage the parse did not fill in yet is filled in now.
    if (fillTogether_) fillTogether_->Close();
    if (!stillOurs()) return std::nullopt;
    // The count now says how many records the columns really hold.
    RecCount(k) = static_cast<int32_t>(stored);
    Parsed parsed;
    parsed.records_ = stored;
    parsed.load_ = id_;
    return parsed;
}

void CsvLoad::HandOff(const Parsed& parsed, CWGraph& graph) {
    Check(parsed.load_, "hand-off");
    HandCsvRecordsToGraph(k_, graph);
}

void CsvLoad::End() {
    if (fillTogether_) fillTogether_->Close();
    fillTogether_.reset();
    guard_.reset();
}

void HandCsvRecordsToGraph(int k, CWGraph& graph) {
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
}

void CountCsvRecordsOf(int k, const QString& path) {
    CountRecords(k, path);
}

}  // namespace tv
