/*
 * Shows an OK-only message box, or, while recording is on, appends its text, title and icon to a
 * list instead of opening a window. Turning recording on or off empties that list.
 */
#include "msgbox.h"

#include <QApplication>
#include <QMessageBox>

namespace tv {
namespace {
bool recording = false;
}

std::vector<MsgBoxRecord>& RecordedMsgBoxes() {
    static std::vector<MsgBoxRecord> boxes;
    return boxes;
}

void RecordMsgBoxes(bool on) {
    recording = on;
    RecordedMsgBoxes().clear();
}

void MsgBox(const QString& text, const QString& title, MsgIcon icon, QWidget* parent) {
    if (recording) {
        RecordedMsgBoxes().push_back({text, title, icon});
        return;
    }
    QMessageBox::Icon qi = QMessageBox::NoIcon;
    switch (icon) {
        case MsgIcon::Information:
            qi = QMessageBox::Information;
            break;
        case MsgIcon::Exclamation:
            qi = QMessageBox::Warning;
            break;
        case MsgIcon::Critical:
            qi = QMessageBox::Critical;
            break;
        case MsgIcon::None:
            break;
    }
    // Without a parent the box centres on the active window, if any.
    if (!parent) parent = QApplication::activeWindow();
    QMessageBox box(qi, title, text, QMessageBox::Ok, parent);
    // exec blocks until the box is closed.
    box.exec();
}

}  // namespace tv
