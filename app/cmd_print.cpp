// Print preview, print, capture and file information of the current set.
#include "cmd_print.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "MDIForm1.h"
#include "commondialog.h"
#include "cwgraph.h"
#include "error.h"
#include "frmFileInfo.h"
#include "modDefine.h"
#include "modSub.h"
#include "printing.h"
#include "printpage.h"
#include "shell.h"
#include "windowsystem.h"

namespace tv {
namespace {

constexpr VbColor kPreviewGround = 0xE0E0E0;
constexpr VbColor kWhite = 0xFFFFFF;

DocumentOpener& Opener() {
    static DocumentOpener opener;
    return opener;
}

GraphWindowFace& CurrentGraph() {
    GraphWindowFace* w = frmObject(frmNo);
    if (!w || !w->CWGraph1 || !w->PicPrint) Fail("Object variable not set");
    return *w;
}

void SetWindowBack(QWidget* window, VbColor color) {
    QPalette p = window->palette();
    p.setColor(QPalette::Window, ToQColor(color));
    window->setPalette(p);
    window->setAutoFillBackground(true);
}

// Shows the picture box's image over the whole window on the box's ground; a page larger than
// the window is shown smaller, whole, so the preview never hides part of the report. The box
// lies under the "Exit" button, which the legend covers again once the preview ends.
void ShowPicture(GraphWindowFace& w) {
    const PictureBox box(w.PicPrint);
    const QImage image = box.Image();
    auto* label = qobject_cast<QLabel*>(w.PicPrint);
    if (!label) {
        w.PicPrint->update();
        return;
    }
    const QSize room = w.Window()->size();
    const QImage shown = image.width() <= room.width() && image.height() <= room.height()
                             ? image
                             : image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPalette ground = label->palette();
    ground.setColor(QPalette::Window, ToQColor(box.BackColor()));
    label->setPalette(ground);
    label->setAutoFillBackground(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setPixmap(QPixmap::fromImage(shown));
    label->setGeometry(QRect(QPoint(0, 0), room.expandedTo(shown.size())));
    if (w.Command1) w.PicPrint->stackUnder(w.Command1);
}

// The channel-merge window's buttons are its file buttons and leaving a preview does nothing
// there, so its page is previewed in a window of its own that "Exit" closes.
void ShowPageWindow(QWidget* owner, const QImage& page) {
    auto* window = new QDialog(owner);
    window->setObjectName("PrintPreview");
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(Lang.MDIFormText(6));
    auto* scroll = new QScrollArea(window);
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap::fromImage(page));
    scroll->setWidget(picture);
    auto* exit = new QPushButton("Exit", window);
    QObject::connect(exit, &QPushButton::clicked, window, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(scroll);
    layout->addLayout(buttons);
    window->resize(page.size().boundedTo(QSize(1200, 800)) + QSize(40, 80));
    window->show();
}

// Keeps the value cursor out of the printed graph and brings it back on every way out, a
// cancelled printer dialog included.
class ValueCursorHidden {
  public:
    explicit ValueCursorHidden(CWGraph& graph) : graph_(graph) {
        wasVisible_ = graph_.Cursors(1).Visible();
        if (wasVisible_) graph_.Cursors(1).SetVisible(false);
    }
    ~ValueCursorHidden() {
        try {
            if (wasVisible_) graph_.Cursors(1).SetVisible(true);
        } catch (const std::exception&) {
        }
    }
    ValueCursorHidden(const ValueCursorHidden&) = delete;
    ValueCursorHidden& operator=(const ValueCursorHidden&) = delete;

  private:
    CWGraph& graph_;
    bool wasVisible_ = false;
};

}  // namespace

void SetDocumentOpener(DocumentOpener opener) {
    Opener() = std::move(opener);
}

void MF_Preview_Click(MainForm& main) {
    const int n = frmNo;
    GraphWindowFace& w = CurrentGraph();
    if (n == 3) {
        PictureBox box(w.PicPrint);
        box.SetBackColor(kPreviewGround);
        DrawPrintPage(w, n, PageKind::Preview);
        ShowPageWindow(main.Window(), box.Image());
        return;
    }
    for (int i = 1; i <= 13; ++i) main.ToolButton(i).SetEnabled(false);
    main.ToolButton(2).SetEnabled(true);
    for (const char* name : {"M_TimeAxis", "M_View", "M_YGrid", "M_XGrid", "M_Window",
                             "M_DisplaySet", "MF_Open", "MF_FileInfo"})
        main.Menu(name).SetEnabled(false);
    // A calculation leaves the focus on the legend's button; hidden with it, the focus would move
    // on to the next control that takes it, in the other set's window, and bring that forward.
    KeepFocusInWindow(w.Show_Legend, w.Window());
    w.Show_Legend->setVisible(false);
    w.PicPrint->setVisible(true);
    if (w.Command1) w.Command1->setVisible(true);
    SetWindowBack(w.Window(), kPreviewGround);
    PictureBox box(w.PicPrint);
    box.SetBackColor(kPreviewGround);
    box.Refresh();
    DrawPrintPage(w, n, PageKind::Preview);
    ShowPicture(w);
}

void MF_Print_Click(MainForm& main) {
    try {
        const int n = frmNo;
        GraphWindowFace& w = CurrentGraph();
        const ValueCursorHidden cursorOff(*w.CWGraph1);
        PictureBox box(w.PicPrint);
        box.SetBackColor(kWhite);
        box.Refresh();
        DrawPrintPage(w, n, PageKind::Print);
        if (w.PicPrint->isVisible()) ShowPicture(w);

        CommonDialog dialog(main.Window());
        dialog.Flags = 64;
        // A cancelled choice ends the command: nothing is printed.
        dialog.CancelError = true;
        dialog.ShowPrinter();
        SelectPrinter(dialog.PrinterName);

        PrinterDevice printer(CurrentPrinterName(), dialog.PrintFile);
        printer.SetOrientation(dialog.Orientation);
        printer.SetCopies(dialog.Copies);
        const bool landscape = dialog.Orientation == 2;
        printer.PaintPicture(box.Image(), 200, 200, landscape ? 16000 : 11000,
                             landscape ? 11000 : 16000);
        printer.EndDoc();

        EndPrintPreview();
        w.PicPrint->setVisible(false);
        w.Show_Legend->setVisible(true);
    } catch (const std::exception&) {
        // The print ends silently at the failing step.
    }
}

void MF_SnippingTool_Click(MainForm& main) {
    try {
        GraphWindowFace& w = CurrentGraph();
        PictureBox box(w.PicPrint);
        box.SetBackColor(kWhite);
        box.Refresh();

        CommonDialog dialog(main.Window());
        dialog.InitDir = AppPath;
        dialog.FileName.clear();
        dialog.Filter = "All Files (*.*) |*.*|JPG Files (*.jpg)|*.jpg";
        dialog.FilterIndex = 2;
        dialog.ShowSave();
        const QString path = dialog.FileName;

        DrawCapture(w);
        if (w.PicPrint->isVisible()) ShowPicture(w);
        // A cancelled dialog leaves no name: the save fails and nothing is opened.
        box.SavePicture(path);
        if (Opener())
            Opener()(path);
        else
            ShellOpenDocument(path);
    } catch (const std::exception&) {
        // The capture ends silently at the failing step.
    }
}

void RegisterPrintCommands() {
    MainForm::RegisterCommand("MF_Preview", [](MainForm& main) { MF_Preview_Click(main); });
    MainForm::RegisterCommand("MF_Print", [](MainForm& main) { MF_Print_Click(main); });
    MainForm::RegisterCommand("MF_SnippingTool",
                              [](MainForm& main) { MF_SnippingTool_Click(main); });
    MainForm::RegisterCommand("MF_FileInfo",
                              [](MainForm& main) { MF_FileInfo_Click(main.Window()); });
}

}  // namespace tv
