/*
 * Keeps a slider's thumb in step with a time value and an axis range held as doubles. The axis
 * setters, SetValue and ReturnToDesign all end in SyncThumb, which maps the range onto the
 * slider's integer positions. UserMoved maps a dragged position back to a value and raises
 * ValueChanged. SyncThumb sets syncing_ around its own slider calls, so the valueChanged those
 * calls may fire is ignored by UserMoved instead of becoming a second event.
 */
#include "cwslide.h"

#include <QHBoxLayout>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "timepattern.h"

namespace tv {
namespace {
// Slider positions are whole seconds from the minimum; very long ranges are scaled down.
constexpr double kMaxSteps = 2000000000.0;
}  // namespace

// Each setter stores first and resynchronises only once the axis belongs to a slide; s_ stays null
// until the CWSlide constructor sets it.
void CWSlideAxis::SetMinimum(double v) {
    min_ = v;
    if (s_) s_->SyncThumb();
}
void CWSlideAxis::SetMaximum(double v) {
    max_ = v;
    if (s_) s_->SyncThumb();
}
void CWSlideAxis::SetMinMax(double min, double max) {
    min_ = min;
    max_ = max;
    if (s_) s_->SyncThumb();
}
void CWSlideAxis::SetFormatString(const QString& p) {
    format_ = p;
    if (s_) s_->SyncThumb();
}

CWSlide::CWSlide(QWidget* parent) : QWidget(parent) {
    // The axis learns its owner before the first SyncThumb, so later axis setters reach this
    // widget.
    axis_.s_ = this;
    slider_ = new QSlider(Qt::Horizontal, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(slider_);
    setAutoFillBackground(true);
    SetBackColor(back_);
    connect(slider_, &QSlider::valueChanged, this, &CWSlide::UserMoved);
    SyncThumb();
}

void CWSlide::SetValue(double v) {
    const bool changed = v != value_;
    value_ = v;
    SyncThumb();
    if (changed) emit ValueChanged(0, v);
}

void CWSlide::SetBackColor(VbColor c) {
    back_ = c;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(c));
    setPalette(p);
}

void CWSlide::KeepDesign() {
    design_ = {axis_.min_, axis_.max_, value_, axis_.format_, back_};
}

void CWSlide::ReturnToDesign() {
    axis_.min_ = design_.min;
    axis_.max_ = design_.max;
    axis_.format_ = design_.format;
    value_ = design_.value;
    SetBackColor(design_.back);
    SyncThumb();
}

void CWSlide::SyncThumb() {
    const double lo = std::min(axis_.min_, axis_.max_);
    const double span = std::fabs(axis_.max_ - axis_.min_);
    // Positions count whole units above the lower bound. For example, min 100 and max 4000000100
    // give a span of 4e9, which is over 2e9, so the scale is 2 and the slider runs 0..2000000000;
    // a value of 1000000100 then sits at 500000000. A value outside the range is clamped for the
    // thumb only, and value_ keeps it.
    const double scale = span > kMaxSteps ? span / kMaxSteps : 1.0;
    syncing_ = true;
    slider_->setRange(0, static_cast<int>(std::llround(span / scale)));
    slider_->setValue(static_cast<int>(std::llround(std::clamp(value_ - lo, 0.0, span) / scale)));
    slider_->setPageStep(std::max(1, slider_->maximum() / 10));
    slider_->setToolTip(PatternTimeText(value_, axis_.format_));
    syncing_ = false;
}

void CWSlide::UserMoved(int position) {
    if (syncing_) return;
    const double lo = std::min(axis_.min_, axis_.max_);
    const double span = std::fabs(axis_.max_ - axis_.min_);
    const double scale = span > kMaxSteps ? span / kMaxSteps : 1.0;
    // This is the inverse of SyncThumb, rounded to a whole unit: in the example above, position
    // 500000000 gives 100 + 1000000000.
    const double v = lo + std::round(position * scale);
    if (v == value_) return;
    value_ = v;
    slider_->setToolTip(PatternTimeText(value_, axis_.format_));
    emit ValueChanged(0, v);
}

}  // namespace tv
