#pragma once
// Plot maths of the graph control, kept free of any drawing: a pyramid of {min, max} levels
// over a series of values, the per-pixel-column envelope drawn from it, and the sorted order
// of time values that may be out of order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bigalloc.h"

namespace tv {

struct MinMax {
    float min;
    float max;
    bool Empty() const { return !(min <= max); }  // no number in the range (all gaps)
};

// {min, max} of every run of 32, 1024, 32768, ... values; NaN values are gaps and ignored.
class MinMaxPyramid {
  public:
    static constexpr size_t kFan = 32;

    // MinMax entries that all levels over n values take (without the finest when the caller
    // gives it).
    static size_t StorageFor(size_t n, bool runsGiven = false);
    // Builds every level over y[0..n). threads > 1 splits the finest level across threads.
    // The levels go into storage (StorageFor(n) entries, kept by the caller) when given.
    // runs, when given, is the finest level already ((n + kFan - 1) / kFan entries, the last
    // run cut at n) and outlives the pyramid.
    void Build(const float* y, size_t n, int threads = 1, MinMax* storage = nullptr,
               const MinMax* runs = nullptr);
    void Clear();

    // Exact {min, max} of y[i0..i1), descending to the coarsest level that fits.
    MinMax Range(size_t i0, size_t i1) const;

    size_t Size() const { return n_; }
    size_t Levels() const { return levels_.size(); }
    size_t Bytes() const;

  private:
    const float* y_ = nullptr;
    size_t n_ = 0;
    struct Level {
        const MinMax* b;  // b[k]: values k*16^(L+1) ..
        size_t n;
    };
    std::vector<Level> levels_;
    BigVector<MinMax> own_;
};

// {min, max} of y[0..n), NaN values ignored.
MinMax MinMaxOf(const float* y, size_t n);

bool IsNonDecreasing(const int64_t* x, size_t n);
// Positions of x in ascending order; equal values keep their order.
std::vector<uint32_t> SortedOrder(const int64_t* x, size_t n);

// Index of the first x >= v / the first x > v in a non-decreasing array.
size_t LowerIndex(const int64_t* x, size_t n, double v);
size_t UpperIndex(const int64_t* x, size_t n, double v);
// The element nearest to v (the first of equals; the left one on a tie); n must be > 0.
size_t NearestIndex(const int64_t* x, size_t n, double v);

struct PlotPoint {
    double x;
    double y;
};

// The points to draw of a sorted series over [xmin, xmax] at the given pixel width: plain
// points when there are few per pixel, else per pixel column a min and a max (a NaN where a
// column holds only gaps). One point beyond each edge is kept so that lines reach the border.
void EnvelopePoints(const int64_t* x, const float* y, size_t n, const MinMaxPyramid& pyramid,
                    double xmin, double xmax, int pixels, std::vector<PlotPoint>& out);

// Pixel columns x0 .. x1 - 1, each painted from row top to row bottom.
struct PixelSpan {
    int x0, x1;
    int top, bottom;
    bool operator==(const PixelSpan&) const = default;
};

// The pixels that a pen `width` pixels wide with square ends paints when stroked through the
// points (pixel coordinates; a point whose y is not a number breaks the line), inside columns
// left .. right - 1 and rows top .. bottom - 1: a span per column, neighbouring columns that
// are alike joined. Every piece of the line is as wide as the pen across and reaches half
// of it beyond its ends, so steep edges stay whole and flat runs are `width` rows tall. The
// work follows the points and the columns, never the painted area. A pixel is painted as Qt
// paints a wide pen without smoothing: when its centre lies inside the pen.
void WideLineSpans(const PlotPoint* points, size_t n, int width, int left, int top, int right,
                   int bottom, std::vector<PixelSpan>& out);

}  // namespace tv
