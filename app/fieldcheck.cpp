#include "fieldcheck.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "MDIForm1.h"

namespace tv {

namespace {

// The character code of a typed character as a key filter sees it: none for keys that type
// nothing (moving and editing keys) and for events other than a key press.
std::optional<int16_t> TypedKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return std::nullopt;
    const QString typed = static_cast<const QKeyEvent*>(event)->text();
    if (typed.size() != 1) return std::nullopt;
    const char16_t c = typed[0].unicode();
    if (c != 8 && (c < 32 || c == 127)) return std::nullopt;
    return static_cast<int16_t>(c);
}

}  // namespace

FieldCheck::FieldCheck(QWidget* dialog, KeyFilter filter, Check check)
    : QObject(dialog), dialog_(dialog), filter_(std::move(filter)), check_(std::move(check)) {}

void FieldCheck::Watch(QWidget* field, int index) {
    fields_[field] = index;
    field->installEventFilter(this);
}

void FieldCheck::Exempt(QWidget* control) {
    exempt_.insert(control);
}

bool FieldCheck::Flush() {
    if (pending_ < 0 || running_) return true;
    const int index = pending_;
    pending_ = -1;
    // Focus moves made by the check itself (the focus given back) start no further check.
    running_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{running_};
    return check_(index);
}

bool FieldCheck::eventFilter(QObject* watched, QEvent* event) {
    auto it = fields_.find(watched);
    if (it == fields_.end()) return false;
    if (const auto typed = TypedKey(event)) {
        int16_t key = *typed;
        filter_(it->second, key);
        return key == 0;
    }
    if (event->type() != QEvent::FocusOut || running_) return false;
    // Another window taking the focus (a message box, another program) is no leaving of the
    // field.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    if (exempt_.count(QApplication::focusWidget())) return false;
    pending_ = it->second;
    QTimer::singleShot(0, this, [this] {
        if (!dialog_->isVisible()) {
            pending_ = -1;
            return;
        }
        Guarded("LostFocus", [this] { Flush(); });
    });
    return false;
}

}  // namespace tv
