#include "envelope.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>

#include "workers.h"

namespace tv {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

inline void Take(MinMax& acc, float v) {
    // Comparisons with NaN are false, so gaps drop out by themselves.
    if (v < acc.min) acc.min = v;
    if (v > acc.max) acc.max = v;
}
inline void Take(MinMax& acc, const MinMax& b) {
    if (b.min < acc.min) acc.min = b.min;
    if (b.max > acc.max) acc.max = b.max;
}

void BuildFromValues(const float* y, size_t n, size_t b0, size_t b1, MinMax* out) {
    constexpr size_t F = MinMaxPyramid::kFan;
    for (size_t b = b0; b < b1; ++b) {
        const size_t lo = b * F;
        out[b] = MinMaxOf(y + lo, std::min(n, lo + F) - lo);
    }
}

}  // namespace

MinMax MinMaxOf(const float* y, size_t n) {
    MinMax m{kInf, -kInf};
    for (size_t i = 0; i < n; ++i) Take(m, y[i]);
    return m;
}

void MinMaxPyramid::Clear() {
    y_ = nullptr;
    n_ = 0;
    levels_.clear();
    BigVector<MinMax>().swap(own_);
}

size_t MinMaxPyramid::StorageFor(size_t n, bool runsGiven) {
    size_t total = 0;
    if (n <= kFan) return 0;
    size_t nb = (n + kFan - 1) / kFan;
    if (!runsGiven) total += nb;
    while (nb > kFan) {
        nb = (nb + kFan - 1) / kFan;
        total += nb;
    }
    return total;
}

void MinMaxPyramid::Build(const float* y, size_t n, int threads, MinMax* storage,
                          const MinMax* runs) {
    Clear();
    y_ = y;
    n_ = n;
    if (n <= kFan) return;
    size_t nb = (n + kFan - 1) / kFan;
    // The finest level given: it is the caller's, kept by it.
    const bool borrow = runs != nullptr;
    if (!storage) {
        own_.resize(StorageFor(n, borrow));
        storage = own_.data();
    }
    MinMax* first = storage;
    levels_.push_back({borrow ? runs : first, nb});
    threads = std::max(1, std::min<int>(threads, static_cast<int>(nb / 4096) + 1));
    if (borrow) {
        // Nothing to do: the level is there.
    } else if (threads == 1) {
        BuildFromValues(y, n, 0, nb, first);
    } else {
        const size_t per = (nb + threads - 1) / threads;
        WorkerPool::Get().ForAll(static_cast<size_t>(threads), [&](size_t t) {
            const size_t b0 = t * per, b1 = std::min(nb, b0 + per);
            if (b0 < b1) BuildFromValues(y, n, b0, b1, first);
        });
    }
    MinMax* at = borrow ? storage : first + nb;
    while (nb > kFan) {
        const MinMax* below = levels_.back().b;
        const size_t up = (nb + kFan - 1) / kFan;
        for (size_t b = 0; b < up; ++b) {
            MinMax m{kInf, -kInf};
            const size_t hi = std::min(nb, (b + 1) * kFan);
            for (size_t i = b * kFan; i < hi; ++i) Take(m, below[i]);
            at[b] = m;
        }
        levels_.push_back({at, up});
        at += up;
        nb = up;
    }
}

MinMax MinMaxPyramid::Range(size_t i0, size_t i1) const {
    MinMax acc{kInf, -kInf};
    i1 = std::min(i1, n_);
    if (i0 >= i1) return acc;
    // Raw values up to the first whole run on the left and from the last one on the right.
    size_t lo = i0, hi = i1;
    size_t loA = std::min(hi, (lo + kFan - 1) / kFan * kFan);
    for (size_t i = lo; i < loA; ++i) Take(acc, y_[i]);
    if (loA == hi) return acc;
    size_t hiA = std::max(loA, hi / kFan * kFan);
    for (size_t i = hiA; i < hi; ++i) Take(acc, y_[i]);
    lo = loA / kFan;
    hi = hiA / kFan;
    // Then the same at each level, in whole runs of the level below.
    for (size_t L = 0; L < levels_.size() && lo < hi; ++L) {
        const MinMax* lev = levels_[L].b;
        if (L + 1 == levels_.size()) {
            for (size_t b = lo; b < hi; ++b) Take(acc, lev[b]);
            break;
        }
        loA = std::min(hi, (lo + kFan - 1) / kFan * kFan);
        for (size_t b = lo; b < loA; ++b) Take(acc, lev[b]);
        if (loA == hi) break;
        hiA = std::max(loA, hi / kFan * kFan);
        for (size_t b = hiA; b < hi; ++b) Take(acc, lev[b]);
        lo = loA / kFan;
        hi = hiA / kFan;
    }
    if (levels_.empty())
        for (size_t i = lo * kFan; i < hi * kFan; ++i) Take(acc, y_[i]);
    return acc;
}

size_t MinMaxPyramid::Bytes() const {
    size_t b = 0;
    for (const Level& l : levels_) b += l.n * sizeof(MinMax);
    return b;
}

bool IsNonDecreasing(const int64_t* x, size_t n) {
    // Millions of times are read on every core; pieces overlap by one to see their seams.
    constexpr size_t kPiece = size_t{1} << 18;
    auto ordered = [x](size_t from, size_t to) {
        for (size_t i = from + 1; i < to; ++i)
            if (x[i] < x[i - 1]) return false;
        return true;
    };
    if (n < 4 * kPiece) return ordered(0, n);
    const size_t pieces = (n + kPiece - 1) / kPiece;
    std::atomic<bool> ok{true};
    WorkerPool::Get().ForAll(pieces, [&](size_t p) {
        if (ok.load(std::memory_order_relaxed) &&
            !ordered(p == 0 ? 0 : p * kPiece - 1, std::min(n, (p + 1) * kPiece)))
            ok.store(false, std::memory_order_relaxed);
    });
    return ok.load();
}

std::vector<uint32_t> SortedOrder(const int64_t* x, size_t n) {
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [x](uint32_t a, uint32_t b) { return x[a] < x[b]; });
    return order;
}

size_t LowerIndex(const int64_t* x, size_t n, double v) {
    return static_cast<size_t>(
        std::lower_bound(x, x + n, v,
                         [](int64_t a, double b) { return static_cast<double>(a) < b; }) -
        x);
}

size_t UpperIndex(const int64_t* x, size_t n, double v) {
    return static_cast<size_t>(
        std::upper_bound(x, x + n, v,
                         [](double a, int64_t b) { return a < static_cast<double>(b); }) -
        x);
}

size_t NearestIndex(const int64_t* x, size_t n, double v) {
    const size_t i = LowerIndex(x, n, v);
    if (i == 0) return 0;
    if (i == n) return LowerIndex(x, n, static_cast<double>(x[n - 1]));
    const double left = v - static_cast<double>(x[i - 1]);
    const double right = static_cast<double>(x[i]) - v;
    if (right < left) return i;
    return LowerIndex(x, n, static_cast<double>(x[i - 1]));  // first of equal values
}

void EnvelopePoints(const int64_t* x, const float* y, size_t n, const MinMaxPyramid& pyramid,
                    double xmin, double xmax, int pixels, std::vector<PlotPoint>& out) {
    out.clear();
    if (n == 0 || pixels <= 0 || !(xmax >= xmin)) return;
    const size_t i0 = LowerIndex(x, n, xmin);
    const size_t i1 = UpperIndex(x, n, xmax);
    const size_t first = i0 > 0 ? i0 - 1 : i0;
    const size_t last = i1 < n ? i1 + 1 : i1;
    if (i1 - i0 <= 2 * static_cast<size_t>(pixels)) {
        out.reserve(last - first);
        for (size_t i = first; i < last; ++i)
            out.push_back({static_cast<double>(x[i]), static_cast<double>(y[i])});
        return;
    }
    out.reserve(2 * static_cast<size_t>(pixels) + 2);
    if (i0 > 0) out.push_back({static_cast<double>(x[i0 - 1]), static_cast<double>(y[i0 - 1])});
    const double dx = (xmax - xmin) / pixels;
    // A column's end lies near its start plus the points of an average column: it is looked
    // for there, in steps that double, before the search halves, so the search stays among
    // nearby points instead of crossing the whole range each time.
    const size_t step = std::max<size_t>(1, (i1 - i0) / static_cast<size_t>(pixels));
    auto columnEnd = [&](size_t lo, double v) {
        size_t from = lo, span = step;
        while (span < i1 - from && static_cast<double>(x[from + span - 1]) < v) {
            from += span;
            span *= 2;
        }
        return from + LowerIndex(x + from, std::min(span, i1 - from), v);
    };
    size_t lo = i0;
    for (int p = 0; p < pixels && lo < i1; ++p) {
        const size_t edge = p == pixels - 1 ? i1 : columnEnd(lo, xmin + (p + 1) * dx);
        if (edge > lo) {
            const MinMax m = pyramid.Range(lo, edge);
            const double xc = xmin + (p + 0.5) * dx;
            if (m.Empty()) {
                out.push_back({xc, std::numeric_limits<double>::quiet_NaN()});
            } else {
                // Enter the column from the side nearer the line so far.
                const bool maxFirst = !out.empty() && std::isfinite(out.back().y) &&
                                      out.back().y > (m.min + m.max) / 2;
                out.push_back({xc, maxFirst ? m.max : m.min});
                if (m.max != m.min) out.push_back({xc, maxFirst ? m.min : m.max});
            }
        }
        lo = edge;
    }
    if (i1 < n) out.push_back({static_cast<double>(x[i1]), static_cast<double>(y[i1])});
}

namespace {

// A pixel is painted when its centre lies inside the pen, or on the pen's right or lower
// edge (not its left or upper one), as Qt paints a wide pen without smoothing.
constexpr double kCentre = 0.5;

// The first and the last whole number k with lo < k + kCentre <= hi.
inline int FirstAfter(double lo) {
    return static_cast<int>(std::floor(lo - kCentre)) + 1;
}
inline int LastUpTo(double hi) {
    return static_cast<int>(std::floor(hi - kCentre));
}

// The rectangle a square-ended pen paints along one piece of the line.
struct PenPiece {
    double x[4], y[4];
    double left, right;
};

PenPiece PieceOf(double x0, double y0, double x1, double y1, double half) {
    const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    // A piece of no length still shows the pen's square.
    const double ux = len > 0 ? dx / len : 1, uy = len > 0 ? dy / len : 0;
    const double ax = x0 - half * ux, ay = y0 - half * uy;
    const double bx = x1 + half * ux, by = y1 + half * uy;
    const double nx = -uy * half, ny = ux * half;
    PenPiece p{{ax + nx, bx + nx, bx - nx, ax - nx}, {ay + ny, by + ny, by - ny, ay - ny}, 0, 0};
    p.left = std::min({p.x[0], p.x[1], p.x[2], p.x[3]});
    p.right = std::max({p.x[0], p.x[1], p.x[2], p.x[3]});
    return p;
}

// The rows the piece covers on the vertical line at cx, widening [lo, hi].
void Cut(const PenPiece& p, double cx, double& lo, double& hi) {
    for (int e = 0; e < 4; ++e) {
        const double ax = p.x[e], ay = p.y[e], bx = p.x[(e + 1) % 4], by = p.y[(e + 1) % 4];
        if (ax == bx) {
            if (ax != cx) continue;
            lo = std::min({lo, ay, by});
            hi = std::max({hi, ay, by});
        } else if (cx >= std::min(ax, bx) && cx <= std::max(ax, bx)) {
            const double y = ay + (cx - ax) / (bx - ax) * (by - ay);
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    }
}

}  // namespace

void WideLineSpans(const PlotPoint* points, size_t n, int width, int left, int top, int right,
                   int bottom, std::vector<PixelSpan>& out) {
    out.clear();
    if (n == 0 || width < 1 || right <= left || bottom <= top) return;
    const double half = width / 2.0;
    // Pieces are cut where they leave the columns by more than the pen can reach, so that
    // points far outside cost nothing and keep the numbers small.
    const double reach = 2 * half + 1;
    const double xa = left - reach, xb = right + reach;
    const size_t columns = static_cast<size_t>(right - left);
    constexpr double kInfD = std::numeric_limits<double>::infinity();
    std::vector<double> lo(columns, kInfD), hi(columns, -kInfD);
    int used0 = right, used1 = left - 1;  // the columns the run so far has touched

    auto piece = [&](PlotPoint a, PlotPoint b) {
        if (a.x > b.x) std::swap(a, b);
        if (b.x < xa || a.x > xb) return;
        // Pixels so far apart that their distance overflows lie on no column's scale.
        if (!std::isfinite(std::hypot(b.x - a.x, b.y - a.y))) return;
        if (a.x < xa) {
            a.y += (xa - a.x) / (b.x - a.x) * (b.y - a.y);
            a.x = xa;
        }
        if (b.x > xb) {
            b.y -= (b.x - xb) / (b.x - a.x) * (b.y - a.y);
            b.x = xb;
        }
        const PenPiece p = PieceOf(a.x, a.y, b.x, b.y, half);
        const int c0 = std::max(left, FirstAfter(p.left));
        const int c1 = std::min(right - 1, LastUpTo(p.right));
        for (int c = c0; c <= c1; ++c) {
            const size_t i = static_cast<size_t>(c - left);
            Cut(p, c + kCentre, lo[i], hi[i]);
        }
        if (c0 <= c1) {
            used0 = std::min(used0, c0);
            used1 = std::max(used1, c1);
        }
    };
    auto emit = [&] {
        for (int c = used0; c <= used1; ++c) {
            const size_t i = static_cast<size_t>(c - left);
            if (lo[i] < hi[i]) {
                const double l = std::clamp(lo[i], top - 1.0, bottom + 1.0);
                const double h = std::clamp(hi[i], top - 1.0, bottom + 1.0);
                const int r0 = std::max(top, FirstAfter(l));
                const int r1 = std::min(bottom - 1, LastUpTo(h));
                if (r0 <= r1) {
                    if (!out.empty() && out.back().x1 == c && out.back().top == r0 &&
                        out.back().bottom == r1)
                        ++out.back().x1;
                    else
                        out.push_back({c, c + 1, r0, r1});
                }
            }
            lo[i] = kInfD;
            hi[i] = -kInfD;
        }
        used0 = right;
        used1 = left - 1;
    };

    // Each unbroken run of points on its own: a break leaves no pen across it.
    size_t i = 0;
    while (i < n) {
        while (i < n && !(std::isfinite(points[i].x) && std::isfinite(points[i].y))) ++i;
        size_t j = i;
        while (j + 1 < n && std::isfinite(points[j + 1].x) && std::isfinite(points[j + 1].y)) {
            piece(points[j], points[j + 1]);
            ++j;
        }
        emit();
        i = j + 1;
    }
}

}  // namespace tv
