#pragma once
// The key filter and the lost-focus check of a dialog's entry fields. Each typed character
// goes through the filter, which may set it to 0 so that nothing is typed. When the focus moves
// from a field to another control of the dialog, the field's check runs once the move is
// complete, and in any case before a button that was clicked acts on the fields: the buttons
// call Flush first and drop their click when the check refused its field (the check then
// showed its message and gave the field the focus again).
#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

class QWidget;

namespace tv {

class FieldCheck : public QObject {
  public:
    // check(index): true when the field's text is accepted.
    using Check = std::function<bool(int index)>;
    using KeyFilter = std::function<void(int index, int16_t& key)>;
    FieldCheck(QWidget* dialog, KeyFilter filter, Check check);

    void Watch(QWidget* field, int index);
    // Focus moving to this control runs no check: the cancel button closes whatever the fields
    // hold.
    void Exempt(QWidget* control);
    // Runs the check still pending; false when it refused its field.
    bool Flush();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* dialog_;
    KeyFilter filter_;
    Check check_;
    std::map<QObject*, int> fields_;
    std::set<QObject*> exempt_;
    int pending_ = -1;
    bool running_ = false;
};

}  // namespace tv
