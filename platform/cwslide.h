#pragma once
// The slider used as the time scroller: an axis range, a value (the left edge of the visible
// time window) and its value-changed event.
#include <QString>
#include <QWidget>

#include "design.h"
#include "vbcontrols.h"

class QSlider;

namespace tv {

class CWSlide;

class CWSlideAxis {
  public:
    double Minimum() const { return min_; }
    void SetMinimum(double v);
    double Maximum() const { return max_; }
    void SetMaximum(double v);
    void SetMinMax(double min, double max);
    void SetFormatString(const QString& vbPattern);
    QString FormatString() const { return format_; }

  private:
    friend class CWSlide;
    CWSlide* s_ = nullptr;
    double min_ = 0, max_ = 10;
    QString format_ = "mm/dd hh:nn:ss";
};

class CWSlide : public QWidget, public DesignedControl {
    Q_OBJECT
  public:
    explicit CWSlide(QWidget* parent = nullptr);

    CWSlideAxis& Axis() { return axis_; }
    double Value() const { return value_; }
    // Raises ValueChanged when the value changes, also when the program sets it.
    void SetValue(double v);
    void SetBackColor(VbColor c);
    VbColor BackColor() const { return back_; }

    // DesignedControl: range, pattern, value and colour, without a value-changed event.
    void KeepDesign() override;
    void ReturnToDesign() override;

  signals:
    void ValueChanged(int pointerIndex, double value);

  private:
    friend class CWSlideAxis;
    void SyncThumb();
    void UserMoved(int position);
    QSlider* slider_ = nullptr;
    CWSlideAxis axis_;
    double value_ = 0;
    VbColor back_ = 0x404040;
    bool syncing_ = false;
    struct Design {
        double min = 0, max = 0, value = 0;
        QString format;
        VbColor back = 0;
    } design_;
};

}  // namespace tv
