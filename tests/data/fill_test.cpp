// Filling a text column and a time column from several threads: runs written in place,
// committed in order, and the text fill finished explicitly or, at a failure, by its end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "column.h"
#include "envelope.h"
#include "error.h"

using namespace tv;

namespace {

constexpr int64_t kElements = 100;
constexpr int kWidth = 4;  // every text is four digits, so element e's text starts at e * 4

std::string TextOf(int64_t e) {
    char t[8];
    std::snprintf(t, sizeof t, "%04d", static_cast<int>(e));
    return t;
}

// Writes the runs on threads of their own, each at its place, then commits the first
// `committed` runs in order and finishes the fill (or leaves that to its end).
void Fill(TextColumn& column, const std::vector<int64_t>& runs, size_t committed,
          bool finishExplicitly) {
    TextFill fill(column, kElements * kWidth);
    std::vector<std::thread> writers;
    int64_t e0 = 0;
    for (const int64_t n : runs) {
        writers.emplace_back([&fill, e0, n] {
            for (int64_t e = e0; e < e0 + n; ++e) {
                const std::string t = TextOf(e);
                t.copy(fill.Text() + e * kWidth, kWidth);
                fill.Ends()[e] = static_cast<uint32_t>((e + 1) * kWidth);
                fill.Values()[e] = static_cast<float>(e % 7) - static_cast<float>(e % 3);
            }
            fill.SumRuns(e0, n);
        });
        e0 += n;
    }
    for (std::thread& w : writers) w.join();
    for (size_t r = 0; r < committed; ++r) fill.Commit(runs[r]);
    if (finishExplicitly) fill.Finish();
}

}  // namespace

TEST(TextFillTest, RunsFromSeveralThreadsAreStoredInOrderWithTheirSummaries) {
    struct Case {
        std::vector<int64_t> runs;
        size_t committed;
    } cases[] = {
        {{100}, 1},        {{10, 22, 68}, 3},  // runs that share summary runs with their neighbours
        {{32, 32, 36}, 3},                     // runs on summary-run bounds
        {{10, 22, 68}, 2},  // a fill that stopped: the stored ones stay, the rest go
        {{40, 60}, 0},
    };
    for (const Case& c : cases) {
        for (const bool explicitly : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << c.runs.size() << " runs, " << c.committed << " committed, finished "
                         << (explicitly ? "by Finish" : "by its end"));
            TextColumn column;
            column.Redim(kElements);
            Fill(column, c.runs, c.committed, explicitly);
            int64_t stored = 0;
            for (size_t r = 0; r < c.committed; ++r) stored += c.runs[r];
            ASSERT_EQ(column.Filled(), stored);
            EXPECT_EQ(column.UBound(), kElements);
            for (int64_t i = 1; i <= kElements; ++i)
                EXPECT_EQ(column.Text(i), i <= stored ? TextOf(i - 1) : "") << i;
            // The room beyond what is stored goes.
            EXPECT_EQ(column.Store()->buffer.size(), static_cast<size_t>(stored * kWidth));
            if (stored == 0) {
                EXPECT_EQ(column.Runs(1), nullptr);
                continue;
            }
            const MinMax* summaries = column.Runs(stored);
            ASSERT_NE(summaries, nullptr);
            constexpr int64_t F = MinMaxPyramid::kFan;
            for (int64_t r = 0; r * F < stored; ++r) {
                const MinMax want = MinMaxOf(column.Values() + r * F,
                                             static_cast<size_t>(std::min(F, stored - r * F)));
                EXPECT_EQ(summaries[r].min, want.min) << r;
                EXPECT_EQ(summaries[r].max, want.max) << r;
            }
        }
    }
}

TEST(TextFillTest, AFillBeginsOnASizedColumnNotYetWrittenAndEndsAtFinish) {
    TextColumn unsized;
    EXPECT_THROW((TextFill{unsized, 16}), RuntimeError);
    TextColumn written;
    written.Redim(3);
    written.Append("1");
    EXPECT_THROW((TextFill{written, 16}), RuntimeError);

    TextColumn column;
    column.Redim(2);
    TextFill fill(column, 2);
    fill.Text()[0] = '7';
    fill.Ends()[0] = 1;
    fill.Values()[0] = 7;
    fill.Commit(1);
    fill.Finish();
    EXPECT_EQ(column.Text(1), "7");
    // Its storage is cut to what is stored: nothing more may come.
    EXPECT_THROW(fill.Commit(1), RuntimeError);
    EXPECT_THROW(fill.Grow(8), RuntimeError);
    EXPECT_EQ(column.Filled(), 1);
}

TEST(TimeFillTest, TimesCountAsStoredOnlyOnceCommitted) {
    TimeColumn unsized;
    EXPECT_THROW((TimeFill{unsized}), RuntimeError);
    EXPECT_THROW(unsized.ClearStored(), RuntimeError);

    TimeColumn times;
    times.Redim(4);
    for (int64_t i = 1; i <= 4; ++i) times.Set(i, 100 + i);
    EXPECT_EQ(times.Filled(), 4);  // a sized column counts all as stored
    TimeFill fill(times);
    EXPECT_EQ(times.Filled(), 0);
    std::thread writer([&fill] {
        for (int e = 0; e < 3; ++e) fill.Times()[e] = 200 + e;
    });
    writer.join();
    fill.Commit(2);
    EXPECT_EQ(times.Filled(), 2);
    // Element 3 is written but not committed, element 4 holds an earlier time: both empty.
    const DateTime want[] = {200, 201, 0, 0};
    for (int64_t i = 1; i <= 4; ++i) EXPECT_EQ(times(i), want[i - 1]) << i;

    // Cleared without a fill: none counts as stored, the storage kept.
    times.ClearStored();
    EXPECT_EQ(times.Filled(), 0);
    EXPECT_EQ(times(1), 0);
    EXPECT_EQ(times.UBound(), 4);
    EXPECT_EQ(times.data()[0], 200);
}
