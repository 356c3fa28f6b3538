/*
 * Routes every message box and chooser either to a modal Qt dialog or, while a script is set, to
 * the script. The script records what was asked and hands back queued answers.
 */
#include "dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace ostrand {

namespace {

DialogScript* g_script = nullptr;

// An exhausted queue answers "", the same as a cancel.
QString Next(std::deque<QString>& answers) {
    if (answers.empty()) return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

// The script is held by pointer, so it must outlive its use or be reset with nullptr.
void SetDialogScript(DialogScript* script) {
    g_script = script;
}

void ShowMessage(QWidget* parent, BoxIcon icon, const QString& title, const QString& text) {
    if (g_script) {
        g_script->boxes.push_back(RecordedBox{icon, title, text});
        return;
    }
    // BoxIcon::Error maps to the Critical icon.
    const QMessageBox::Icon shown = icon == BoxIcon::Information ? QMessageBox::Information
                                    : icon == BoxIcon::Warning   ? QMessageBox::Warning
                                                                 : QMessageBox::Critical;
    // exec blocks until the box is closed.
    QMessageBox box(shown, title, text, QMessageBox::Ok, parent);
    box.exec();
}

QString AskOpenFile(QWidget* parent, const QString& filter) {
    if (g_script) {
        g_script->open_filters.push_back(filter);
        return Next(g_script->open_answers);
    }
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

QString AskFolder(QWidget* parent, const QString& title) {
    if (g_script) {
        g_script->folder_titles.push_back(title);
        return Next(g_script->folder_answers);
    }
    return QFileDialog::getExistingDirectory(parent, title);
}

}  // namespace ostrand
