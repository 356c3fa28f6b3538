#pragma once
// OK-only message boxes behind a seam: tests record the boxes instead of a modal window.
#include <QString>
#include <vector>

class QWidget;

namespace tv {

enum class MsgIcon { None, Information, Exclamation, Critical };

struct MsgBoxRecord {
    QString text;
    QString title;
    MsgIcon icon;
};

void MsgBox(const QString& text, const QString& title, MsgIcon icon = MsgIcon::None,
            QWidget* parent = nullptr);

// While recording, MsgBox shows nothing and appends to Recorded().
void RecordMsgBoxes(bool on);
std::vector<MsgBoxRecord>& RecordedMsgBoxes();

}  // namespace tv
