// The parse of a file into a set's columns: the ranges parsed on the workers are stored
// in file order.
#include <limits>

#include "column.h"
#include "csvdecode.h"
#include "csvdecode_impl.h"

namespace tv {

using namespace csvdetail;

CsvParse ParseCsvFile(const QString& path, DateTime start, int64_t maxRecords, int valueCount,
                      CsvParseOut& out, const std::function<void()>& yield,
                      const std::array<int64_t, 9>* textBytes) {
    RangeFile file(path);
    CsvParse res;
    const int v = std::clamp(valueCount, 0, 9);
    int64_t room = std::min(maxRecords, out.time.UBound());
    for (int j = 0; j < v; ++j) room = std::min(room, out.slot[static_cast<size_t>(j)].UBound());
    if (v == 0 || room <= 0) return res;
    // The workers store each range where it belongs as soon as the ranges before it are
    // counted, so the columns are written once, on every core, while later ranges parse.
    std::vector<std::unique_ptr<TextFill>> fills;
    std::array<size_t, 9> used{};
    for (int j = 0; j < v; ++j) {
        const size_t jj = static_cast<size_t>(j);
        fills.push_back(std::make_unique<TextFill>(
            out.slot[jj], textBytes ? static_cast<size_t>((*textBytes)[jj]) + 64 : 0));
    }
    TimeFill timeFill(out.time);
    DateTime* times = timeFill.Times();
    BigFillGroup::FillNow();  // all the storage is made

    auto work = [&file, start, v](Slot& slot, int64_t i, Arena& arena) {
        PartResult& r = slot.result;
        r.records = 0;
        r.failed = false;
        r.failure.clear();
        try {
            file.Lines(i, arena, slot.text, slot.begin, slot.size);
            ParsePart(start, v, std::string_view(slot.text.p + slot.begin, slot.size),
                      slot.text.p + slot.text.cap, arena, r);
            slot.text.GiveBack(arena);  // the texts are copied out
        } catch (const std::exception& e) {
            // Records before the failing one stay; this range ends the parse.
            r.failed = true;
            r.failure = e.what();
        }
    };
    // Ranges on their way into the columns, in file order: how many records each stores.
    struct Storing {
        int64_t records;
        std::atomic<bool> done{false};
    };
    std::deque<std::unique_ptr<Storing>> storing;
    WorkerPool& pool = WorkerPool::Get();
    auto commit = [&](bool all) {
        while (!storing.empty()) {
            Storing& s = *storing.front();
            if (!s.done.load(std::memory_order_acquire)) {
                if (!all) return;
                if (!pool.RunOne()) pool.WaitForAny(std::chrono::milliseconds(5));
                continue;
            }
            // Times and texts become stored together, so a reader never sees one without
            // the other.
            for (auto& f : fills) f->Commit(s.records);
            timeFill.Commit(s.records);
            storing.pop_front();
        }
    };
    // Takes up a parsed range after those before it; false when the parse ends with it.
    auto done = [&](Slot& slot) {
        const PartResult& r = slot.result;
        const int64_t take = std::min(r.records, room - res.stored);
        std::array<size_t, 9> at{};
        for (int j = 0; j < v; ++j) {
            const size_t jj = static_cast<size_t>(j);
            const size_t bytes = take > 0 ? r.cols[jj].ends.p[take - 1] : 0;
            TextFill& fill = *fills[jj];
            if (used[jj] + bytes > fill.TextRoom()) {
                // More than counted (the file grew): size the texts for the whole file from
                // those seen so far, with a margin that shrinks as the file goes on. Nothing
                // may be written while the storage moves.
                commit(true);
                const double seen = static_cast<double>(used[jj] + bytes);
                const double stored = static_cast<double>(res.stored + take);
                const double part = stored / static_cast<double>(room);
                const double estimate =
                    seen / stored * static_cast<double>(room) * (1.01 + 0.04 * (1 - part)) + 4096;
                // An estimate past what a column can hold must not refuse texts that fit.
                constexpr double kMost = std::numeric_limits<uint32_t>::max();
                fill.Grow(
                    std::max(used[jj] + bytes, static_cast<size_t>(std::min(estimate, kMost))));
            }
            at[jj] = used[jj];
            used[jj] += bytes;
        }
        if (take > 0) {
            const int64_t record = res.stored;
            storing.push_back(std::make_unique<Storing>());
            Storing* mark = storing.back().get();
            mark->records = take;
            slot.idle.store(false, std::memory_order_relaxed);
            // Before the parses waiting: the place is needed again soon.
            pool.SubmitFirst([&slot, &fills, mark, at, take, record, times, v] {
                const PartResult& r = slot.result;
                std::copy(r.times.p, r.times.p + take, times + record);
                for (int j = 0; j < v; ++j) {
                    const size_t jj = static_cast<size_t>(j);
                    const PartResult::Col& c = r.cols[jj];
                    TextFill& fill = *fills[jj];
                    std::memcpy(fill.Text() + at[jj], c.text.p, c.ends.p[take - 1]);
                    const int64_t element = record;
                    uint32_t* ends = fill.Ends() + element;
                    const uint32_t base = static_cast<uint32_t>(at[jj]);
                    for (int64_t k = 0; k < take; ++k) ends[k] = base + c.ends.p[k];
                    std::memcpy(fill.Values() + element, c.values.p,
                                static_cast<size_t>(take) * sizeof(float));
                    fill.SumRuns(element, take);
                }
                mark->done.store(true, std::memory_order_release);
                slot.idle.store(true, std::memory_order_release);
            });
        }
        res.stored += take;
        commit(false);
        if (res.stored >= room) return false;
        if (r.failed) {
            res.failed = true;
            res.failure = r.failure;
            return false;
        }
        return true;
    };
    // Once every range taken up is stored, the fills end: what they stored stays.
    auto finish = [&] {
        commit(true);
        for (auto& f : fills) f->Finish();
    };
    try {
        RunRanges(file.Ranges(), work, done, yield, false);
    } catch (const std::exception& e) {
        // The columns could not grow: the parse ends there, with the records stored before.
        finish();
        res.failed = true;
        res.failure = e.what();
        return res;
    } catch (...) {
        commit(true);
        throw;
    }
    finish();
    return res;
}

}  // namespace tv
