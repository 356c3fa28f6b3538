// The points of the plots: a series over the columns' storage, sorted by X where the times go
// back, with the min/max pyramid its envelopes are taken from.
#include <algorithm>
#include <limits>

#include "cwgraph_parts.h"
#include "workers.h"

namespace tv {

// A sorting of one X column, shared by every plot drawn against it.
struct SortPair {
    std::vector<uint32_t> order;  // sorted position -> file position
    std::vector<int64_t> x;       // the X values in that order
};

namespace {

int Threads() {
    return std::clamp(UsableCores(), 1, 8);
}

std::shared_ptr<SortPair> SortOf(const int64_t* x, size_t n) {
    auto p = std::make_shared<SortPair>();
    p->order = SortedOrder(x, n);
    p->x.resize(n);
    for (size_t i = 0; i < n; ++i) p->x[i] = x[p->order[i]];
    return p;
}

}  // namespace

void CWPlot::PlotXvsY(const TimeColumn& x, const TextColumn& y) {
    const int64_t n = std::min(x.UBound(), y.Filled());
    PlotXvsY(x, y, n);
}

void CWPlot::PlotXvsY(const TimeColumn& x, const TextColumn& y, int64_t count) {
    const int64_t n = std::max<int64_t>(0, std::min({count, x.UBound(), y.Filled()}));
    g_->SetSeries(index_, g_->MakeSeries(x, y, static_cast<size_t>(n)));
}

void CWPlot::ChartXvsY(const TimeColumn& x, const TextColumn& y) {
    const std::shared_ptr<const Series> old = g_->series[static_cast<size_t>(index_ - 1)];
    const int64_t have = old ? static_cast<int64_t>(old->n) : 0;
    const int64_t add = std::max<int64_t>(0, std::min(x.UBound(), y.Filled()));
    const int64_t limit =
        g_->chartLength > 0 ? g_->chartLength : std::numeric_limits<int64_t>::max();
    if (have == 0 && add <= limit) {
        PlotXvsY(x, y, add);  // the usual case: whole columns, kept without a copy
        return;
    }
    // The points held, then the new ones: the newest ChartLength of them.
    const int64_t drop = std::max<int64_t>(0, have + add - limit);
    auto s = std::make_shared<Series>();
    if (drop < have) {
        s->ownX.assign(old->ox + drop, old->ox + have);
        s->ownY.assign(old->oy + drop, old->oy + have);
    }
    const int64_t from = std::max<int64_t>(0, drop - have);
    if (from < add) {
        s->ownX.insert(s->ownX.end(), x.data() + from, x.data() + add);
        s->ownY.insert(s->ownY.end(), y.Values() + from, y.Values() + add);
    }
    g_->Finish(*s);
    g_->SetSeries(index_, s);
}

void CWPlot::ClearData() {
    g_->SetSeries(index_, nullptr);
}

int64_t CWPlot::DrawnPointCount() const {
    return g_->graphs[static_cast<size_t>(index_ - 1)]->drawnPoints;
}

int64_t CWPlot::PointCount() const {
    const auto& s = g_->series[static_cast<size_t>(index_ - 1)];
    return s ? static_cast<int64_t>(s->n) : 0;
}

std::shared_ptr<Series> CWGraphImpl::MakeSeries(const TimeColumn& x, const TextColumn& y,
                                                size_t n) {
    auto s = std::make_shared<Series>();
    if (n == 0) return s;
    s->keepX = x.Store();
    s->keepY = y.Store();
    s->ox = x.data();
    s->oy = y.Values();
    s->n = n;
    // One sorting per X column serves all plots drawn against it.
    if (!(sortCache.base == s->ox && sortCache.n == n && !sortCache.owner.expired())) {
        sortCache = SortedX{};
        sortCache.base = s->ox;
        sortCache.n = n;
        sortCache.owner = s->keepX;
        if (!IsNonDecreasing(s->ox, n)) sortCache.sort = SortOf(s->ox, n);
    }
    if (sortCache.sort) {
        s->keepOrder = sortCache.sort;
        s->order = sortCache.sort->order.data();
        s->x = sortCache.sort->x.data();
        s->sortedY.resize(n);
        for (size_t i = 0; i < n; ++i) s->sortedY[i] = s->oy[s->order[i]];
        s->y = s->sortedY.data();
    } else {
        s->x = s->ox;
        s->y = s->oy;
    }
    // The reader's run summaries serve when the values are drawn in file order.
    const MinMax* runs = sortCache.sort ? nullptr : y.Runs(static_cast<int64_t>(n));
    const size_t need = MinMaxPyramid::StorageFor(n, runs != nullptr);
    constexpr size_t kHugeEntries = (size_t{2} << 20) / sizeof(MinMax);
    if (need > 0 && need < kHugeEntries / 2) {
        if (!levelPool || levelPoolUsed + need > levelPool->size()) {
            // Room for the nine plots of a load, and no more: the levels over the runs a
            // reader summed up are small, and a block of a huge page would take its memory
            // whole for them.
            levelPool = std::make_shared<BigVector<MinMax>>(need * 9);
            levelPoolUsed = 0;
        }
        s->keepLevels = levelPool;
        s->pyramid.Build(s->y, n, Threads(), levelPool->data() + levelPoolUsed, runs);
        levelPoolUsed += need;
    } else {
        s->pyramid.Build(s->y, n, Threads(), nullptr, runs);
    }
    return s;
}

// Series over owned arrays (appended or cut charts).
void CWGraphImpl::Finish(Series& s) {
    s.n = s.ownX.size();
    s.ox = s.ownX.data();
    s.oy = s.ownY.data();
    if (IsNonDecreasing(s.ox, s.n)) {
        s.x = s.ox;
        s.y = s.oy;
    } else {
        auto sort = SortOf(s.ox, s.n);
        s.sortedY.resize(s.n);
        for (size_t i = 0; i < s.n; ++i) s.sortedY[i] = s.oy[sort->order[i]];
        s.order = sort->order.data();
        s.x = sort->x.data();
        s.y = s.sortedY.data();
        s.keepOrder = sort;
    }
    s.pyramid.Build(s.y, s.n, Threads());
}

void CWGraphImpl::SetSeries(int plot, std::shared_ptr<const Series> s) {
    series[static_cast<size_t>(plot - 1)] = s;
    EnvelopeGraph* g = graphs[static_cast<size_t>(plot - 1)];
    g->series = std::move(s);
    g->Invalidate();
    ScheduleRedraw(true);
}

}  // namespace tv
