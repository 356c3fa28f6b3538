/*
 * Tests the helpers that reduce plotted series. MinMaxPyramid answers min/max queries over index
 * ranges of a float series with NaN gaps. EnvelopePoints reduces sorted times and values to the
 * min and max of each pixel column, plus the first point beyond each edge. WideLineSpans gives the
 * pixel spans that a wide pen covers. The sorted-time helpers find the nearest time, check order
 * and give a sorting permutation. Results are compared with brute force over random series from
 * fixed seeds, so every run checks the same data.
 */
#include "envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <vector>


namespace tv {
namespace {

// The range is half-open, [i0, i1). NaN compares false both ways, so gaps are skipped. A range
// with no number keeps min +inf and max -inf, which the tests compare with Empty().
MinMax Brute(const std::vector<float>& y, size_t i0, size_t i1) {
    MinMax m{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (size_t i = i0; i < i1; ++i) {
        if (y[i] < m.min) m.min = y[i];
        if (y[i] > m.max) m.max = y[i];
    }
    return m;
}

// A random walk with normal steps. Each sample is replaced by NaN with probability gaps, while the
// walk carries on beneath the gap. The same seed always gives the same series.
std::vector<float> Series(size_t n, unsigned seed, double gaps) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> step(0, 1);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<float> y(n);
    float v = 0;
    for (auto& e : y) {
        v += step(rng);
        e = u(rng) < gaps ? std::numeric_limits<float>::quiet_NaN() : v;
    }
    return y;
}

TEST(MinMaxPyramid, RangeEqualsBruteForce) {
    for (size_t n : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{300}, size_t{70001}}) {
        const std::vector<float> y = Series(n, static_cast<unsigned>(n), 0.05);
        MinMaxPyramid p;
        p.Build(y.data(), n, 3);
        std::mt19937 rng(7);
        for (int k = 0; k < 400; ++k) {
            // Both ends are drawn from 0..n and put in order. When a equals b the range is empty,
            // and the pyramid must say so too.
            size_t a = rng() % (n + 1), b = rng() % (n + 1);
            if (a > b) std::swap(a, b);
            const MinMax got = p.Range(a, b), want = Brute(y, a, b);
            ASSERT_EQ(got.Empty(), want.Empty()) << n << " " << a << " " << b;
            if (!want.Empty()) {
                ASSERT_EQ(got.min, want.min) << n << " " << a << " " << b;
                ASSERT_EQ(got.max, want.max) << n << " " << a << " " << b;
            }
        }
    }
}

TEST(MinMaxPyramid, GivenRunsBuildTheSamePyramid) {
    // The last run whole or cut short.
    constexpr size_t F = MinMaxPyramid::kFan;
    for (size_t n : {size_t{17}, size_t{4096}, size_t{70001}, size_t{160000}}) {
        const std::vector<float> y = Series(n, static_cast<unsigned>(n + 1), 0.05);
        // One MinMax for each kFan samples, rounded up. When n is not a multiple of kFan, the last
        // run covers only the n - r * kFan samples that are left.
        std::vector<MinMax> runs((n + F - 1) / F);
        for (size_t r = 0; r < runs.size(); ++r)
            runs[r] = MinMaxOf(y.data() + r * F, std::min(F, n - r * F));
        MinMaxPyramid given, built;
        // A pyramid built from summaries worked out beforehand must match one built from the
        // samples, both in its levels and in every query.
        given.Build(y.data(), n, 3, nullptr, runs.data());
        built.Build(y.data(), n, 3);
        ASSERT_EQ(given.Levels(), built.Levels());
        std::mt19937 rng(11);
        for (int k = 0; k < 400; ++k) {
            size_t a = rng() % (n + 1), b = rng() % (n + 1);
            if (a > b) std::swap(a, b);
            const MinMax g = given.Range(a, b), w = built.Range(a, b);
            ASSERT_EQ(g.Empty(), w.Empty()) << n << " " << a << " " << b;
            if (!w.Empty()) {
                ASSERT_EQ(g.min, w.min) << n << " " << a << " " << b;
                ASSERT_EQ(g.max, w.max) << n << " " << a << " " << b;
            }
        }
    }
}

TEST(MinMaxPyramid, AllGapsIsEmpty) {
    std::vector<float> y(5000, std::numeric_limits<float>::quiet_NaN());
    MinMaxPyramid p;
    p.Build(y.data(), y.size());
    EXPECT_TRUE(p.Range(0, y.size()).Empty());
}

// Every pixel column of the envelope holds exactly the min and max of the samples in it.
TEST(Envelope, ColumnsEqualBruteForce) {
    const size_t n = 200000;
    std::vector<int64_t> x(n);
    std::mt19937 rng(3);
    int64_t t = 1000;
    // Steps of 1 to 3 keep the times strictly increasing.
    for (auto& e : x) e = t += 1 + rng() % 3;  // uneven steps, some equal neighbours apart
    const std::vector<float> y = Series(n, 11, 0.01);
    MinMaxPyramid p;
    p.Build(y.data(), n, 4);
    // xmin sits half a unit past x[1000], so x[1000] is the left neighbour. xmax is exactly
    // x[150000], which belongs to the last column.
    const double xmin = static_cast<double>(x[1000]) + 0.5, xmax = static_cast<double>(x[150000]);
    const int pixels = 700;
    std::vector<PlotPoint> out;
    EnvelopePoints(x.data(), y.data(), n, p, xmin, xmax, pixels, out);
    // At most two points per column, a min and a max, plus one neighbour beyond each edge.
    ASSERT_LE(out.size(), 2u * pixels + 2);
    // The points beyond the edges are the neighbours of the visible range.
    EXPECT_EQ(out.front().x, static_cast<double>(x[1000]));
    EXPECT_EQ(out.back().x, static_cast<double>(x[150001]));
    const double dx = (xmax - xmin) / pixels;
    // The first and last points are the neighbours and are skipped. Consecutive inner points are
    // grouped while they truncate to the same column.
    for (size_t k = 1; k + 1 < out.size();) {
        const int col = static_cast<int>((out[k].x - xmin) / dx);
        std::vector<float> got;
        while (k + 1 < out.size() && static_cast<int>((out[k].x - xmin) / dx) == col)
            got.push_back(static_cast<float>(out[k++].y));
        // Columns are half-open except the last, which is closed at xmax so that x[150000] counts
        // in it.
        const double lo = xmin + col * dx, hi = col == pixels - 1 ? xmax : xmin + (col + 1) * dx;
        std::vector<float> in;
        for (size_t i = 0; i < n; ++i) {
            const double xi = static_cast<double>(x[i]);
            if (xi >= lo && (col == pixels - 1 ? xi <= hi : xi < hi)) in.push_back(y[i]);
        }
        const MinMax want = Brute(in, 0, in.size());
        if (want.Empty()) {
            // A column whose samples are all gaps must give exactly one NaN point.
            ASSERT_EQ(got.size(), 1u);
            ASSERT_TRUE(std::isnan(got[0]));
        } else {
            ASSERT_EQ(*std::min_element(got.begin(), got.end()), want.min) << col;
            ASSERT_EQ(*std::max_element(got.begin(), got.end()), want.max) << col;
        }
    }
}

TEST(Envelope, FewPointsArePlain) {
    const std::vector<int64_t> x = {10, 20, 30, 40, 50};
    const std::vector<float> y = {1, 2, std::numeric_limits<float>::quiet_NaN(), 4, 5};
    MinMaxPyramid p;
    p.Build(y.data(), y.size());
    std::vector<PlotPoint> out;
    // Five samples over 100 columns: with fewer samples than columns, the samples come out as they
    // are.
    EnvelopePoints(x.data(), y.data(), x.size(), p, 25, 45, 100, out);
    ASSERT_EQ(out.size(), 4u);  // 30 and 40, with 20 and 50 beyond the edges
    EXPECT_EQ(out[0].x, 20);
    EXPECT_TRUE(std::isnan(out[1].y));  // a gap stays a gap
    EXPECT_EQ(out[3].x, 50);
}

}  // namespace

// Defined in namespace tv so that gtest finds it for PixelSpan in failure messages. Columns run
// from x0 up to but not including x1, so x1 - 1 is printed. Rows are printed from top to bottom,
// both included.
void PrintTo(const PixelSpan& s, std::ostream* os) {
    *os << "{" << s.x0 << ".." << s.x1 - 1 << " x " << s.top << ".." << s.bottom << "}";
}

namespace {

TEST(WideLine, ColumnsThePenCovers) {
    constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        int width;
        std::vector<PlotPoint> points;
        std::vector<PixelSpan> spans;  // in the box of columns and rows 0 .. 99
    } cases[] = {
        {"flat run", 3, {{10, 20}, {30, 20}}, {{9, 32, 19, 21}}},
        {"flat run", 2, {{10, 20}, {30, 20}}, {{9, 31, 19, 20}}},
        // Pixels whose centre is inside, or on the lower edge of the pen, as Qt paints it.
        {"flat run between rows", 2, {{10, 20.3}, {30, 20.3}}, {{9, 31, 19, 20}}},
        {"flat run on a row's edge", 2, {{10, 20.5}, {30, 20.5}}, {{9, 31, 20, 21}}},
        {"steep edge", 3, {{10, 10}, {10, 40}}, {{9, 12, 9, 41}}},
        {"step",
         2,
         {{5, 20}, {10, 20}, {10, 40}, {15, 40}},
         {{4, 9, 19, 20}, {9, 11, 19, 40}, {11, 16, 39, 40}}},
        {"gap",
         3,
         {{5, 20}, {15, 20}, {20, kGap}, {30, 20}, {40, 20}},
         {{4, 17, 19, 21}, {29, 42, 19, 21}}},
        {"lone point", 3, {{5, 20}, {10, kGap}, {30, 20}, {40, 20}}, {{29, 42, 19, 21}}},
        {"far outside", 3, {{-1e9, 50}, {1e9, 50}}, {{0, 100, 49, 51}}},
        {"far above and below", 3, {{50, -1e12}, {50, 1e12}}, {{49, 52, 0, 99}}},
    };
    // Width 2 at y 20.5 covers 19.5 to 21.5. The row centres 20.5 (inside) and 21.5 (on the lower
    // edge) count, so rows 20 and 21 are covered. At y 20.3 the pen covers 19.3 to 21.3, which
    // gives rows 19 and 20.
    for (const Case& c : cases) {
        std::vector<PixelSpan> spans;
        // Spans are clipped to the 0, 0, 100, 100 box, as the cases far outside show.
        WideLineSpans(c.points.data(), c.points.size(), c.width, 0, 0, 100, 100, spans);
        EXPECT_EQ(spans, c.spans) << c.what << " width " << c.width;
    }
}

TEST(SortedTimes, NearestAndOrder) {
    const std::vector<int64_t> x = {5, 9, 9, 9, 20};
    EXPECT_EQ(NearestIndex(x.data(), x.size(), 0), 0u);
    // 8 is nearer to 9 than to 5, and of the three equal 9s the first is chosen, at index 1.
    EXPECT_EQ(NearestIndex(x.data(), x.size(), 8), 1u);  // the first of equal times
    // The midpoint between 9 and 20 is 14.5, so 14.4 goes to index 1 and 14.6 goes to index 4.
    EXPECT_EQ(NearestIndex(x.data(), x.size(), 14.4), 1u);
    EXPECT_EQ(NearestIndex(x.data(), x.size(), 14.6), 4u);
    EXPECT_EQ(NearestIndex(x.data(), x.size(), 99), 4u);
    const std::vector<int64_t> back = {30, 10, 20, 10};
    EXPECT_FALSE(IsNonDecreasing(back.data(), back.size()));
    // Millions of times are checked in pieces: a step back at a seam, inside a piece and at
    // the very end is seen all the same.
    const size_t n = size_t{3} << 20;
    std::vector<int64_t> times(n);
    for (size_t i = 0; i < n; ++i) times[i] = static_cast<int64_t>(i / 3);
    EXPECT_TRUE(IsNonDecreasing(times.data(), n));
    for (size_t at : {size_t{1} << 18, (size_t{1} << 18) + 1, size_t{777777}, n - 1}) {
        std::vector<int64_t> t = times;
        t[at] = t[at - 1] - 1;
        EXPECT_FALSE(IsNonDecreasing(t.data(), n)) << at;
    }
    // 10 at index 1, 10 at index 3, 20 at index 2, 30 at index 0. Equal times keep their index
    // order, so 1 comes before 3.
    EXPECT_EQ(SortedOrder(back.data(), back.size()), (std::vector<uint32_t>{1, 3, 2, 0}));
}

}  // namespace
}  // namespace tv
