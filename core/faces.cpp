/*
 * Wraps a QAction so enabling is refused for an item whose command is not built, while checks and
 * captions go straight to the action.
 */
#include "faces.h"

#include <QAction>

namespace tv {

void MenuItem::SetEnabled(bool on) {
    action_->setEnabled(on && built_);
}
bool MenuItem::Enabled() const {
    return action_->isEnabled();
}
void MenuItem::SetChecked(bool on) {
    // A QAction that is not checkable ignores setChecked, so it is made checkable first.
    action_->setCheckable(true);
    action_->setChecked(on);
}
bool MenuItem::Checked() const {
    return action_->isChecked();
}
void MenuItem::SetCaption(const QString& caption) {
    action_->setText(caption);
}
QString MenuItem::Caption() const {
    return action_->text();
}

}  // namespace tv
