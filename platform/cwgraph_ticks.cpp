// The ticks of the axes: evenly spaced divisions, labelled as times or as numbers.
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "cwgraph_parts.h"
#include "timepattern.h"

namespace tv {

void DivisionTicker::generate(const QCPRange& range, const QLocale& locale, QChar formatChar,
                              int precision, QVector<double>& ticks, QVector<double>* subTicks,
                              QVector<QString>* tickLabels) {
    const int div = std::max(1, axis_->MajorDivisions());
    ticks.clear();
    const double step = (range.upper - range.lower) / div;
    for (int i = 0; i <= div; ++i) ticks.push_back(i == div ? range.upper : range.lower + i * step);
    if (subTicks) subTicks->clear();
    if (tickLabels) {
        tickLabels->clear();
        const QString pattern = axis_->FormatString();
        const bool time = IsTimePattern(pattern);
        const int decimals = step >= 1 || step <= 0
                                 ? 0
                                 : std::min(6, static_cast<int>(std::ceil(-std::log10(step))));
        for (double t : ticks) {
            if (time) {
                tickLabels->push_back(PatternTimeText(t, pattern));
            } else {
                const double r = std::fabs(t) < 1e-9 * std::max(1.0, std::fabs(step)) ? 0 : t;
                tickLabels->push_back(QString::number(r, 'f', decimals));
            }
        }
        ThinLabels(*tickLabels);
    }
}

// Where the labels of a horizontal axis would overlap (many divisions on a narrow graph),
// only every n-th tick keeps its label; the ticks and the grid stay.
void DivisionTicker::ThinLabels(QVector<QString>& labels) const {
    if (!qaxis_ || labels.size() < 3 || qaxis_->orientation() != Qt::Horizontal) return;
    const QFontMetrics fm(qaxis_->tickLabelFont());
    int widest = 0;
    for (const QString& l : labels) widest = std::max(widest, fm.horizontalAdvance(l));
    const double spacing = static_cast<double>(qaxis_->axisRect()->width()) / (labels.size() - 1);
    if (spacing <= 0) return;
    const int every = static_cast<int>(std::ceil((widest + fm.averageCharWidth() * 2) / spacing));
    if (every <= 1) return;
    for (int i = 0; i < labels.size(); ++i)
        if (i % every != 0) labels[i].clear();
}

}  // namespace tv
