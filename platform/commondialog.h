#pragma once
// The common dialog: open, save, colour and printer choices, behind a seam that tests script.
// While answers are scripted, each Show* takes the next answer instead of opening a window;
// an empty file name (or an invalid colour) stands for Cancel.
#include <QColor>
#include <QString>
#include <deque>
#include <functional>

#include "vbcontrols.h"

class QWidget;

namespace tv {

class CommonDialog {
  public:
    explicit CommonDialog(QWidget* owner = nullptr) : owner_(owner) {}

    // Properties as the commands set them before showing the dialog.
    QString InitDir;
    QString FileName;  // in: proposed name; out: the chosen path ("" after Cancel)
    QString Filter;    // "Text|*.csv|All|*.*"
    int FilterIndex = 1;
    QString DialogTitle;
    VbColor Color = 0;         // colour dialog: in and out
    bool CancelError = false;  // when set, Cancel fails with "Cancel was selected."
    QString PrinterName;       // printer dialog: out
    int Flags = 0;             // printer dialog: in (64 = the set-up form)
    int Orientation = 1;       // printer dialog: out, 1 portrait, 2 landscape
    int Copies = 1;            // printer dialog: out
    QString PrintFile;         // printer dialog: out, the PDF file when printing to a file
    // Open dialog: called with the chosen path as soon as the user has chosen it, before
    // the dialog has closed, so that work on the file may begin at once.
    std::function<void(const QString&)> OnChosen;

    void ShowOpen();
    void ShowSave();
    // True when a colour was chosen.
    bool ShowColor();
    bool ShowPrinter();

    // The test seam.
    struct Answer {
        QString fileName;
        VbColor color = -1;  // -1 = cancelled
        // Printer dialog: fileName is the printer; both it and printFile empty = cancelled.
        int orientation = 1;
        int copies = 1;
        QString printFile{};
    };
    static void Script(std::deque<Answer> answers);
    static void StopScript();
    static bool Scripted();
    // What the shown dialogs were asked: their filters and initial folders.
    static std::deque<CommonDialog>& Shown();

  private:
    void Chosen(const QString& path);
    void ShowFile(bool save);
    QWidget* owner_;
};

// The Qt filter text of a filter of the form "description|pattern|description|pattern".
QString QtFilter(const QString& vbFilter, QString* selected, int index);

}  // namespace tv
