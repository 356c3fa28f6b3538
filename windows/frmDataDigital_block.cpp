// Block statistics of the table window: minimum and maximum of every value over the rows the
// user selected.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "codepage.h"
#include "fpspread.h"
#include "frmDataDigital_1.h"
#include "modDefine.h"
#include "modeltable.h"
#include "numtext.h"

namespace tv {
namespace {

// The result rows by model: row i holds value i of a record, the value the grid shows in
// column i + 1. None for a model without a rule.
std::optional<QStringList> BlockRowHeads(const QString& model, const QString& tag, bool all) {
    const LangTable& L = Lang;
    auto names = [&](int from, int to) {
        QStringList s;
        for (int k = from; k <= to; ++k) s << L.DigitalText(k);
        return s;
    };
    const ModelInfo& m = ModelInfoOf(model);
    switch (m.block) {
        case BlockLayout::TwoChannelsByTag: {
            if (!tag.trimmed().isEmpty()) return names(6, 8);
            QStringList s;
            for (int ch = 1; ch <= 2; ++ch)
                for (int k = 6; k <= 8; ++k) s << QString("CH%1 ").arg(ch) + L.DigitalText(k);
            return s;
        }
        case BlockLayout::Keys:
            return names(m.statFirstKey, m.statFirstKey + m.statRows - 1);
        case BlockLayout::FourValue:
            return QStringList{L.DigitalText(6), L.DigitalText(7), L.GraphText(21),
                               L.GraphText(22)};
        case BlockLayout::ThreeChannelsByAll: {
            if (!all) return names(6, 8);
            QStringList s;
            for (int ch = 1; ch <= 3; ++ch)
                s << QString("CH%1 ").arg(ch) + L.DigitalText(6) << L.DigitalText(7)
                  << L.DigitalText(8);
            return s;
        }
        case BlockLayout::None:
            break;
    }
    return std::nullopt;
}

// How many values of each record the load of the set's file read into its columns.
int ValuesReadByLoad(int k) {
    const QString kind = FilePath(k).right(4).toUpper();
    const QString& model = ModelName(k);
    if (kind == ".CSV") return CsvValueCount(model, AllChannels(k));
    if (kind == ".DAT") return DatValueCount(model);
    return LogValueCount(model, !ChannelTag(k).trimmed().isEmpty());
}

struct Extremes {
    bool any = false;
    float min = 0, max = 0;
    void Take(float v) {
        if (!std::isfinite(v)) return;  // a text without a number has no part in the result
        if (!any) {
            *this = {true, v, v};
            return;
        }
        min = std::min(min, v);
        max = std::max(max, v);
    }
};

// Lets window events run at a bounded rate while a large block is read; false once the
// result is no longer wanted (a newer selection, the window unloaded).
class Pacer {
  public:
    template <class Wanted>
    explicit Pacer(Wanted wanted) : wanted_(std::move(wanted)) {
        since_.start();
    }
    bool Go() {
        if (since_.elapsed() >= 30 && QCoreApplication::instance()) {
            QCoreApplication::processEvents();
            since_.restart();
        }
        return wanted_();
    }

  private:
    std::function<bool()> wanted_;
    QElapsedTimer since_;
};

// The parsed numbers of a column, elements first..last.
bool ScanValues(const TextColumn& c, int64_t first, int64_t last, Extremes& e, Pacer& pace) {
    last = std::min(last, c.Filled());
    const float* v = c.Values();
    constexpr int64_t kStep = int64_t{1} << 18;
    constexpr float kBig = std::numeric_limits<float>::max();
    for (int64_t from = first; from <= last; from += kStep) {
        const int64_t to = std::min(last, from + kStep - 1);
        // Without a branch per element: NaN and infinities fail the range test.
        float lo = kBig, hi = -kBig;
        bool any = false;
        for (int64_t r = from; r <= to; ++r) {
            const float x = v[r - 1];
            const bool number = x >= -kBig && x <= kBig;
            any |= number;
            lo = number && x < lo ? x : lo;
            hi = number && x > hi ? x : hi;
        }
        if (any) {
            e.Take(lo);
            e.Take(hi);
        }
        if (!pace.Go()) return false;
    }
    return true;
}

// The texts a grid column shows, rows first..last.
bool ScanTexts(const fpSpread& grid, int col, int64_t first, int64_t last, Extremes& e,
               Pacer& pace) {
    for (int64_t r = first; r <= last; ++r) {
        const QByteArray text = grid.GetText(col, r).toLatin1();
        e.Take(PlotValueOf(std::string_view(text.constData(), static_cast<size_t>(text.size()))));
        if ((r & 1023) == 0 && !pace.Go()) return false;
    }
    return true;
}

// Whether grid column col shows the column's elements: then their parsed numbers are the
// numbers of the grid's texts. A table window rebuilds its grid from the set's columns at
// each load, so this holds unless a load replaced the columns while the window stayed open.
bool ShowsColumn(const fpSpread& grid, int col, const TextColumn& c, int64_t first, int64_t last) {
    if (!c.Sized() || grid.MaxRows() > c.UBound()) return false;
    for (int64_t r : {first, last})
        if (grid.GetText(col, r) != FromSystemBytes(c.Text(r))) return false;
    return true;
}

// The selection each table window is working on; a newer one makes an older one stop.
std::map<const void*, uint64_t>& Selections() {
    static std::map<const void*, uint64_t> selections;
    return selections;
}

}  // namespace

void frmDataDigital_1::fpSpread1_RowsSelected(int, int64_t row, int, int64_t row2) {
    const uint64_t selection = ++Selections()[this];
    try {
        fpSpread2->SetClip("\t" + Lang.DigitalText(3) + "\t" + Lang.DigitalText(4) + "\t");
        const QString& model = ModelName(k_);
        const auto heads = BlockRowHeads(model, ChannelTag(k_), AllChannels(k_));
        if (!heads) return;
        const int n = static_cast<int>(heads->size());
        fpSpread2->SetMaxRows(n);
        fpSpread2->SetClip("\r" + heads->join('\r'));
        // No result of an earlier block stays beside the new heads.
        for (int i = 1; i <= n; ++i) {
            fpSpread2->SetText(1, i, QString());
            fpSpread2->SetText(2, i, QString());
        }

        const int64_t first = std::max<int64_t>(row, 1);
        const int64_t last = std::min<int64_t>(row2, fpSpread1->MaxRows());
        const int read = ValuesReadByLoad(k_);
        Pacer pace([this, selection] { return loaded_ && Selections()[this] == selection; });
        std::vector<Extremes> results(static_cast<size_t>(n));
        for (int i = 1; i <= n && first <= last; ++i) {
            Extremes& e = results[static_cast<size_t>(i - 1)];
            // A copy shares the column's storage, whatever a load does to the set meanwhile.
            const TextColumn column = SlotColumn(DataRec(k_), SlotOfValue(model, i));
            const int col = i + 1;
            bool going = true;
            if (col <= fpSpread1->MaxCols()) {
                going = ShowsColumn(*fpSpread1, col, column, first, last)
                            ? ScanValues(column, first, last, e, pace)
                            : ScanTexts(*fpSpread1, col, first, last, e, pace);
            } else if (i <= read && column.Sized()) {
                // The table lays out fewer columns than the rule has rows; the set's column of
                // this value holds what the graph shows.
                going = ScanValues(column, first, std::min<int64_t>(last, RecCount(k_)), e, pace);
            }
            if (!going) return;
        }
        for (int i = 1; i <= n; ++i) {
            const Extremes& e = results[static_cast<size_t>(i - 1)];
            if (!e.any) continue;
            fpSpread2->SetText(1, i, FormatNumber(e.min, "###0.0#"));
            fpSpread2->SetText(2, i, FormatNumber(e.max, "###0.0#"));
        }
    } catch (const std::exception&) {
        // Ends here; what was written stays.
    }
}

}  // namespace tv
