/*
 * Shows open, save, colour and printer dialogs through Qt, or, while a script is set, takes queued
 * answers instead. In scripted mode each Show* first copies the whole dialog into Shown, so tests
 * can check the filters and folders asked for, then takes the next Answer. Both paths end in the
 * same rules: Chosen stores the path and, with CancelError set, turns an empty one into a
 * RuntimeError, and ShowPrinter does likewise when neither a printer nor a file was chosen.
 */
#include "commondialog.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>

#include "error.h"

namespace tv {
namespace {
// Process-wide, not per dialog: Script sets it, StopScript clears it.
bool scripted = false;
std::deque<CommonDialog::Answer>& Answers() {
    static std::deque<CommonDialog::Answer> a;
    return a;
}
// An empty queue yields a default Answer: empty file name, colour -1 and no print file, each read
// as Cancel.
CommonDialog::Answer Next() {
    if (Answers().empty()) return {};
    CommonDialog::Answer a = Answers().front();
    Answers().pop_front();
    return a;
}
}  // namespace

std::deque<CommonDialog>& CommonDialog::Shown() {
    static std::deque<CommonDialog> shown;
    return shown;
}

void CommonDialog::Script(std::deque<Answer> answers) {
    scripted = true;
    Answers() = std::move(answers);
    // Shown then holds only the dialogs since this Script; StopScript leaves it, so it can still
    // be read afterwards.
    Shown().clear();
}
void CommonDialog::StopScript() {
    scripted = false;
    Answers().clear();
}
bool CommonDialog::Scripted() {
    return scripted;
}

QString QtFilter(const QString& vbFilter, QString* selected, int index) {
    const QStringList parts = vbFilter.split('|');
    QStringList filters;
    // Parts are read two by two and an odd last part is dropped. Example:
    // "Text|*.csv;*.txt|All|*.*" gives "Text (*.csv *.txt);;All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        // Qt reads the pattern from the parentheses of the description.
        description.remove(QRegularExpression("\\s*\\(.*\\)\\s*$"));
        filters << description + " (" + QString(pattern).replace(';', ' ') + ")";
    }
    // index counts from 1, like FilterIndex; out of range leaves *selected as it was.
    if (selected && index >= 1 && index <= filters.size()) *selected = filters[index - 1];
    return filters.join(";;");
}

void CommonDialog::Chosen(const QString& path) {
    FileName = path;
    // FileName is written first, so after Cancel it is empty even when Fail throws.
    if (path.isEmpty() && CancelError) Fail("Cancel was selected.");
}

void CommonDialog::ShowFile(bool save) {
    if (scripted) {
        Shown().push_back(*this);
        const QString path = Next().fileName;
        // As with the real dialog, OnChosen comes before Chosen and only for a non-empty path.
        if (!save && OnChosen && !path.isEmpty()) OnChosen(path);
        Chosen(path);
        return;
    }
    QString selected;
    const QString filter = QtFilter(Filter, &selected, FilterIndex);
    // A proposed FileName is joined to InitDir; without one the dialog starts in InitDir itself.
    const QString start = FileName.isEmpty() ? InitDir : QDir(InitDir).filePath(FileName);
    if (save) {
        Chosen(QFileDialog::getSaveFileName(owner_, DialogTitle, start, filter, &selected));
        return;
    }
    // As the static open function shows it, with the choice told before the dialog closes.
    auto* dialog = new QFileDialog(owner_, DialogTitle, start, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!selected.isEmpty()) dialog->selectNameFilter(selected);
    if (OnChosen)
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [this](const QString& path) {
            if (!path.isEmpty()) OnChosen(path);
        });
    // exec runs its own event loop; fileSelected, and so OnChosen, fires inside it, before exec
    // returns.
    const bool chosen = dialog->exec() == QDialog::Accepted;
    QObject::disconnect(dialog, &QFileDialog::fileSelected, nullptr, nullptr);  // told once
    const QString path = chosen ? dialog->selectedFiles().value(0) : QString();
    // Its end writes its settings to disk and stops its folder watcher, which would hold up
    // the work the choice begins: with an owner to end with, it goes a moment later.
    if (owner_)
        QTimer::singleShot(1000, dialog, &QObject::deleteLater);
    else
        delete dialog;
    Chosen(path);
}

void CommonDialog::ShowOpen() {
    ShowFile(false);
}
void CommonDialog::ShowSave() {
    ShowFile(true);
}

bool CommonDialog::ShowColor() {
    if (scripted) {
        Shown().push_back(*this);
        const Answer a = Next();
        // On the scripted Cancel, Color keeps its earlier value.
        if (a.color < 0) return false;
        Color = a.color;
        return true;
    }
    const QColor c = QColorDialog::getColor(ToQColor(Color), owner_, DialogTitle);
    if (!c.isValid()) return false;
    Color = FromQColor(c);
    return true;
}

bool CommonDialog::ShowPrinter() {
    if (scripted) {
        Shown().push_back(*this);
        const Answer a = Next();
        PrinterName = a.fileName;
        Orientation = a.orientation;
        Copies = a.copies;
        PrintFile = a.printFile;
    } else {
        QPrinter printer;
        QPrintDialog dialog(&printer, owner_);
        if (dialog.exec() == QDialog::Accepted) {
            PrinterName = printer.printerName();
            Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
            Copies = printer.copyCount();
            // Only PDF output counts as printing to a file; any other output leaves PrintFile
            // empty.
            PrintFile = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                      : QString();
        } else {
            // Cancel clears both names so the check below sees no choice; Orientation and Copies
            // keep their earlier values.
            PrinterName.clear();
            PrintFile.clear();
        }
    }
    const bool chosen = !PrinterName.isEmpty() || !PrintFile.isEmpty();
    if (!chosen && CancelError) Fail("Cancel was selected.");
    return chosen;
}

}  // namespace tv
