#pragma once
// The load of a CSV data file into a set, step by step. Reading CsvLoad's steps in order
// tells the load:
//   1. Count    the count the read-ahead began on this file is taken up (when the file has
//               not changed since), else the file is counted; RecCount(k) = records counted.
//   2. Size     the set's columns sized for the records counted, their storage made first
//               and filled in together; RecCount(k) = records sized for.
//   3. Parse    the records read into the columns while window events run at a bounded rate;
//               RecCount(k) = records stored so far, then the final count.
//   4. HandOff  the times, the axis, the scroller and the plots handed to the set's graph.
//   5. End      the load guard goes: the hourglass with it, and what waited for the load runs.
// Each step takes what only the step before returns, so the steps cannot be called out of
// order; a result taken from another load, or used twice, is refused. Nothing may let window
// events run between the count and the sizing (a handler could load the set anew, and the
// count would then describe columns it was not made for): the sizing refuses a count after
// which the load guard let them run.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "bigalloc.h"
#include "datetime.h"
#include "loadguard.h"

namespace tv {

class CWGraph;

class CsvLoad {
    // What a step returns for the next one: the load it came from (0 once it was used) and
    // the records it tells of.
    class Result {
      public:
        Result(Result&& o) noexcept : load_(o.load_), records_(o.records_) { o.load_ = 0; }
        Result& operator=(Result&&) = delete;
        int64_t Records() const { return records_; }

      protected:
        friend class CsvLoad;
        Result() = default;
        uint64_t load_ = 0;
        int64_t records_ = 0;
    };

  public:
    // What the count found: the records counted.
    class Counted : public Result {
        friend class CsvLoad;
        Counted() = default;
        uint64_t eventRounds_ = 0;  // when the count ended
        DateTime start_ = 0;
        std::array<int64_t, 9> valueBytes_{};
    };
    // The columns sized for the records counted.
    class Sized : public Result {
        friend class CsvLoad;
        Sized() = default;
        DateTime start_ = 0;
        std::array<int64_t, 9> valueBytes_{};
    };
    // The records stored by the parse, the set's columns still this load's.
    class Parsed : public Result {
        friend class CsvLoad;
        Parsed() = default;
    };

    // A load of the file into set k; refused when another load runs.
    CsvLoad(int k, const QString& path);
    CsvLoad(const CsvLoad&) = delete;
    CsvLoad& operator=(const CsvLoad&) = delete;
    bool Refused() const { return !guard_ || !guard_->Held(); }
    int Set() const { return k_; }

    // Step 1. Failures (the file cannot be read, too many records) go to the caller.
    Counted Count();
    // Step 2, with set k current. Fails for a count that found no record.
    Sized Size(Counted counted);
    // Step 3. Ends silently at a failure, the records stored before staying; empty when
    // another reader replaced the set's columns while window events ran (the set then belongs
    // to that load and is left as it made it).
    std::optional<Parsed> Parse(Sized sized);
    // Step 4.
    void HandOff(const Parsed& parsed, CWGraph& graph);
    // Step 5; also when the load is destroyed without it, at a failure.
    void End();

    // For a caller that counted the file with FuncCountCsvRecords and sized the set's columns
    // itself: the columns as sized for RecCount(k), read with the last count's start time.
    Sized SizedByCaller();

  private:
    void Check(uint64_t load, const char* step) const;

    uint64_t id_;
    int k_;
    QString path_;
    std::optional<LoadGuard> guard_;
    std::optional<BigFillGroup> fillTogether_;
};

// The records 1..RecCount(k) of set k handed to its graph: TimeFirst(k) and TimeLast(k) from the
// first and last record, the time axis and the scroller over them, and the value slots that
// the set's model and channels draw as plots 1..v. With no record nothing changes: the
// earlier times and plots stay. Fails when the set has no window.
void HandCsvRecordsToGraph(int k, CWGraph& graph);

// The count of the file for set k (step 1 on its own): RecCount(k) = records counted, kept for
// a parse of the columns sized by the caller; failures go to the caller.
void CountCsvRecordsOf(int k, const QString& path);

}  // namespace tv
