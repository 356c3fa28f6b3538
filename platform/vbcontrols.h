#pragma once
// Small controls that the windows address by name and index, as the viewer's code expects:
// labels whose caption change raises an event, indexed control arrays, and colours held as
// &HBBGGRR numbers.
#include <QColor>
#include <QLabel>
#include <QString>
#include <cstdint>
#include <map>

#include "error.h"

namespace tv {

// A colour as the settings hold it: red in the low byte, blue in the high byte.
using VbColor = int32_t;
inline QColor ToQColor(VbColor c) {
    // System colours (high bit set) map to the palette's button face.
    if (static_cast<uint32_t>(c) & 0x80000000u) return QColor(0xF0, 0xF0, 0xF0);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
inline VbColor FromQColor(const QColor& q) {
    return q.red() | (q.green() << 8) | (q.blue() << 16);
}

// A label with a caption; every caption write raises Change, even when the text is the same.
class VbLabel : public QLabel {
    Q_OBJECT
  public:
    explicit VbLabel(QWidget* parent = nullptr, int index = 0) : QLabel(parent), index_(index) {}
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) {
        setText(caption);
        emit Change(index_);
    }
    void SetForeColor(VbColor c);
    void SetBackColor(VbColor c);
    int Index() const { return index_; }
    // The font the caption is drawn in: the label's own, or a smaller one where the caption
    // would not fit the label otherwise, so that it always shows whole.
    QFont ShownFont() const;
  signals:
    void Change(int index);
    void Click(int index);

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

  private:
    int index_;
};

// Controls of one name told apart by an index, with checked access.
template <class T>
class ControlArray {
  public:
    void Set(int index, T* control) { items_[index] = control; }
    T* operator()(int index) const {
        auto it = items_.find(index);
        if (it == items_.end() || it->second == nullptr)
            Fail("Control array element does not exist");
        return it->second;
    }
    bool Has(int index) const { return items_.count(index) != 0; }
    const std::map<int, T*>& Items() const { return items_; }

  private:
    std::map<int, T*> items_;
};

}  // namespace tv
