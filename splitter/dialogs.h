#pragma once
// Message boxes (OK only) and the file and folder choosers, behind one seam: tests set a script
// that answers the choosers and records the boxes, so no modal window appears.
#include <QString>
#include <deque>
#include <vector>

class QWidget;

namespace ostrand {

enum class BoxIcon { Information, Warning, Error };

struct RecordedBox {
    BoxIcon icon;
    QString title;
    QString text;
};

struct DialogScript {
    std::vector<RecordedBox> boxes;
    std::deque<QString> open_answers;    // each answer of the file chooser; "" = cancelled
    std::deque<QString> folder_answers;  // each answer of the folder chooser; "" = cancelled
    std::vector<QString> open_filters;   // what the choosers were asked
    std::vector<QString> folder_titles;
};

// nullptr: the real dialogs.
void SetDialogScript(DialogScript* script);

void ShowMessage(QWidget* parent, BoxIcon icon, const QString& title, const QString& text);
// The path chosen, or "" when cancelled.
QString AskOpenFile(QWidget* parent, const QString& filter);
QString AskFolder(QWidget* parent, const QString& title);

}  // namespace ostrand
