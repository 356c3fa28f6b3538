#include "modSub.h"

#include <QFile>
#include <QPixmap>
#include <QPushButton>

#include "cwgraph.h"
#include "fileaccess.h"
#include "fpspread.h"
#include "modDefine.h"
#include "printing.h"

namespace tv {
namespace {
QString currentPrinter;
constexpr VbColor kGrey = 0xC0C0C0;
}  // namespace

void LoadLegendIcon(VbLabel* image, const QString& fileName) {
    QFile file(AppPath + fileName);
    QPixmap pix;
    if (!TryOpenForReading(file, nullptr) || !pix.loadFromData(file.readAll()))
        Fail("File not found: " + fileName.toStdString());
    // The label scales the picture to whatever size the layout gives it later; a picture
    // scaled here would keep the size of a frame that was still collapsed at the load.
    image->setScaledContents(true);
    image->setPixmap(pix);
}

void RangeToolOff(int n) {
    GraphWindowFace* w = frmObject(n);
    if (!w) Fail("Object variable not set");
    w->CWGraph1->Cursors(2).SetVisible(false);
    w->CWGraph1->Cursors(3).SetVisible(false);
    LegendChecked(n)(11) = false;
    w->Label1(2)->setVisible(false);
    w->Label1(3)->setVisible(false);
    w->Command2->setVisible(false);
    w->fpSpread1->setVisible(false);
    w->Label(11)->SetForeColor(kGrey);
    LoadLegendIcon(w->Image1(11), "Unchecked.ico");
    w->CWGraph1->Annotations(2).SetVisible(false);
    w->CWGraph1->Annotations(3).SetVisible(false);
}

void CursorToolOff(int n) {
    GraphWindowFace* w = frmObject(n);
    if (!w) Fail("Object variable not set");
    w->CWGraph1->Cursors(1).SetVisible(false);
    LegendChecked(n)(10) = false;
    w->Label(10)->SetForeColor(kGrey);
    LoadLegendIcon(w->Image1(10), "Unchecked.ico");
    w->CWGraph1->Annotations(1).SetVisible(false);
}

void SelectPrinter(const QString& deviceName) {
    // The device name is trimmed, the name asked for is not.
    for (const QString& name : InstalledPrinters()) {
        if (name.trimmed().toUpper() == deviceName.toUpper()) {
            currentPrinter = name;
            return;
        }
    }
}

QString CurrentPrinterName() {
    return currentPrinter;
}

void EndPrintPreview() {
    try {
        if (frmNo == 3) return;
        for (int i = 1; i <= 14; ++i) MDIForm1->ToolButton(i).SetEnabled(true);
        for (const char* name : {"M_TimeAxis", "M_View", "M_YGrid", "M_XGrid", "M_Window",
                                 "M_DisplaySet", "MF_Open", "MF_FileInfo"})
            MDIForm1->Menu(name).SetEnabled(true);
        GraphWindowFace* w = frmObject(frmNo);
        w->Show_Legend->setVisible(true);
        w->PicPrint->setVisible(false);
        // The "Exit" button belongs to the preview; the legend does not cover all of it.
        if (w->Command1) w->Command1->setVisible(false);
        const VbColor back = w->Label3(1)->Caption() == "0" ? 0xE0E0E0 : 0x404040;
        QPalette p = w->Window()->palette();
        p.setColor(QPalette::Window, ToQColor(back));
        w->Window()->setPalette(p);
        w->Window()->setAutoFillBackground(true);
    } catch (const std::exception&) {
    }
}

}  // namespace tv
