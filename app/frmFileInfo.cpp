/*
 * Builds and runs the file-information dialog for set frmNo. The constructor lays out five check
 * boxes in a grid, with selectable labels beside the first four and the comment field beside the
 * fifth. Form_Load fills them from the set's path and model, the graph's current X-axis span and
 * the PrintInfo flags. Each check click writes its flag straight into PrintInfo, so Cancel does
 * not undo it, while OK saves all five flags to the settings, stores the comment and shows it on
 * the graph window's caption label.
 */
#include "frmFileInfo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "cwgraph.h"
#include "error.h"
#include "modDefine.h"
#include "settings.h"

namespace tv {

// Midnight and noon both give hour 12, and the morning text is chosen for hours below 12: hour 0
// shows as 12 with the morning text, hour 13 as 01 with the afternoon text.
QString SpanText(DateTime t) {
    const CivilTime c = ToCivil(t);
    const QLocale locale = QLocale::system();
    const QString ampm = c.hour < 12 ? locale.amText() : locale.pmText();
    const int hour12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
    return QString("%1-%2-%3 %4 %5:%6:%7 ")
        .arg(c.year, 4, 10, QChar('0'))
        .arg(c.month, 2, 10, QChar('0'))
        .arg(c.day, 2, 10, QChar('0'))
        .arg(ampm)
        .arg(hour12, 2, 10, QChar('0'))
        .arg(c.minute, 2, 10, QChar('0'))
        .arg(c.second, 2, 10, QChar('0'));
}

frmFileInfo::frmFileInfo(QWidget* parent) : QDialog(parent) {
    setObjectName("frmFileInfo");
    setModal(true);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(16);
    // k is 1-based, so object names and the Check1_Click index match the Check1 accessor, and row
    // k-1 holds item k.
    for (int k = 1; k <= 5; ++k) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QString("Check1(%1)").arg(k));
        check_[k - 1] = box;
        grid->addWidget(box, k - 1, 0);
        connect(box, &QCheckBox::clicked, this, [this, k] { Check1_Click(k); });
        // The fifth row has Text1 instead of a label.
        if (k <= 4) {
            auto* label = new QLabel(this);
            label->setObjectName(QString("Label2(%1)").arg(k));
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            label_[k - 1] = label;
            grid->addWidget(label, k - 1, 1);
        }
    }
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    Text1->setMaxLength(50);
    grid->addWidget(Text1, 4, 1);

    Command1 = new QPushButton("OK", this);
    Command1->setObjectName("Command1");
    Command1->setDefault(true);
    Command2 = new QPushButton("Cancel", this);
    Command2->setObjectName("Command2");
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addSpacing(8);
    top->addLayout(buttons);
    setMinimumWidth(560);
}

QCheckBox* frmFileInfo::Check1(int index) const {
    // An index outside 1..5 ends in Fail instead of returning null.
    if (index < 1 || index > 5) Fail("Control array element does not exist");
    return check_[index - 1];
}

QLabel* frmFileInfo::Label2(int index) const {
    if (index < 1 || index > 4) Fail("Control array element does not exist");
    return label_[index - 1];
}

void frmFileInfo::ApplyLanguage() {
    setWindowTitle(Lang.FileinfoText(1));
    // The five checks take texts 2 to 6, each with a leading blank between the box and the text.
    for (int k = 1; k <= 5; ++k) Check1(k)->setText(" " + Lang.FileinfoText(k + 1));
    Command1->setText(Lang.FileinfoText(7));
    Command2->setText(Lang.FileinfoText(8));
}

void frmFileInfo::Form_Load() {
    // The set number is fixed here, so a later change of frmNo does not redirect OK to another
    // window.
    n_ = frmNo;
    ApplyLanguage();
    Label2(1)->setText(FilePath(n_));
    Label2(2)->setText(ModelName(n_));
    GraphWindowFace* w = frmObject(n_);
    if (!w || !w->CWGraph1) Fail("Object variable not set");
    // The span shown now, after zooming or scrolling, not the file's first and last record.
    const CWAxis& x = w->CWGraph1->Axes(1);
    // The axis values are rounded to the nearest whole DateTime before formatting.
    Label2(3)->setText(SpanText(static_cast<DateTime>(std::llround(x.Minimum()))));
    Label2(4)->setText(SpanText(static_cast<DateTime>(std::llround(x.Maximum()))));
    // Setting a box is no click: loading changes no flag.
    for (int k = 1; k <= 5; ++k) Check1(k)->setChecked(PrintInfo(k) == 1);
    Text1->clear();
}

void frmFileInfo::Check1_Click(int index) {
    PrintInfo(index) = Check1(index)->isChecked() ? 1 : 0;
}

void frmFileInfo::Command1_Click() {
    // The flags are saved as 0 or 1 under Print_Set/Print_Info_1..5, before the window is looked
    // up, so they are kept even if Fail follows.
    for (int k = 1; k <= 5; ++k)
        WriteSetting("Print_Set", QString("Print_Info_%1").arg(k), QString::number(PrintInfo(k)));
    PrintComment(n_) = Text1->text();
    GraphWindowFace* w = frmObject(n_);
    if (!w) Fail("Object variable not set");
    // The caption uses FileinfoText(6), the same text as the fifth check item.
    w->Label4(2)->SetCaption(Lang.FileinfoText(6) + " :  " + PrintComment(n_));
    accept();
}

void frmFileInfo::Command2_Click() {
    reject();
}

void frmFileInfo::ShowModal(QWidget* parent) {
    // The dialog lives on the stack, and exec blocks until it is closed.
    frmFileInfo dialog(parent);
    dialog.Form_Load();
    dialog.exec();
}

void MF_FileInfo_Click(QWidget* parent) {
    frmFileInfo::ShowModal(parent);
}

}  // namespace tv
