#pragma once
// Proportional layout of a data window: the geometry of every control is recorded at the
// window's load and scaled from that record by the ratio of the window's outer size to a
// fixed reference size, so repeated resizing never accumulates rounding.
#include <QWidget>
#include <vector>

namespace tv {

constexpr float kTwipsPerPixel = 15.0f;  // at 96 dots per inch

class ProportionalLayout {
  public:
    // Reference outer sizes in twips of the data window classes.
    static constexpr float kGraphWidth = 13995, kGraphHeight = 10005;
    static constexpr float kTableWidth = 14500, kTableHeight = 10155;

    ProportionalLayout(float designWidth, float designHeight)
        : referenceWidth_(designWidth), referenceHeight_(designHeight) {}

    // Records the geometry (twips) and font size of each control, in the given order.
    void SaveSizes(QWidget* window, const std::vector<QWidget*>& controls);
    // Scales every recorded control to the window's current outer size.
    void ResizeControls();

    float DesignWidth() const { return designWidth_; }
    float DesignHeight() const { return designHeight_; }
    // The reference outer size in pixels.
    QSize ReferencePixels() const {
        return QSize(static_cast<int>(referenceWidth_ / kTwipsPerPixel + 0.5f),
                     static_cast<int>(referenceHeight_ / kTwipsPerPixel + 0.5f));
    }

  private:
    struct Geometry {
        QWidget* control;
        float left, top, width, height, fontSize;
    };
    QWidget* window_ = nullptr;
    std::vector<Geometry> geometry_;
    float referenceWidth_, referenceHeight_;
    float designWidth_ = 0, designHeight_ = 0;
};

// The window's outer size in twips.
QSizeF OuterSizeTwips(const QWidget* window);

}  // namespace tv
