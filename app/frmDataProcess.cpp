/*
 * Runs the model-choice dialog for an old-format data file. Six radio options, each labelled with
 * a model line, sit in three group boxes but share one button group, so exactly one can be chosen.
 * Form_Load sets the texts and preselects the first option, and each option click copies its text
 * into chosen_. OK passes that text to RewriteWithModelLine for the file of frmNo, and ProcessOK
 * records the outcome. ShowModal either runs the dialog for the user or, while answers are
 * scripted, plays the next queued answer against the loaded dialog, counting every showing in the
 * file-scope state below.
 */
#include "frmDataProcess.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "codepage.h"
#include "fileaccess.h"
#include "modDefine.h"
#include "modelline.h"
#include "msgbox.h"

namespace tv {
namespace {

// These live across dialogs: Script sets the flag and zeroes the count, StopScript clears only the
// flag and the queue, so TimesShown can still be read after a script ends.
bool scripted = false;
int timesShown = 0;
std::deque<frmDataProcess::Answer>& Answers() {
    // A function-local static, so the queue exists from its first use.
    static std::deque<frmDataProcess::Answer> answers;
    return answers;
}

// The model lines, in option order, and the group each option stands in.
struct OptionDef {
    const char* line;
    int group;
};
// The array position is both the option index and its button id.
constexpr OptionDef kOptions[6] = {{"; QUL4100", 0}, {"; QUL4200", 0}, {"; QUL4300", 1},
                                   {"; QUL4400", 2}, {"; QUL230", 1},  {"; QUL270", 1}};
// Each row is one group box, listing option indices top to bottom, with -1 as padding; for example
// the second box holds options 2, 4 and 5, the three lines of group 1.
constexpr int kGroupOrder[3][3] = {{0, 1, -1}, {2, 4, 5}, {3, -1, -1}};

}  // namespace

frmDataProcess::frmDataProcess(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDataProcess");
    setWindowTitle("데이타 가공");
    setModal(true);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40));
    Label1 = new QLabel("데이타 저장방식이 구버전입니다. 하기 모델명을 선택하여 주십시오.", this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label2 = new QLabel(
        "한번 선택된 모델명은 다시 선택할 수 없습니다. 정확한지 다시 한번 확인하여 주십시오.",
        this);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);

    // The groups only arrange the choices; one model is chosen among all six.
    auto* choice = new QButtonGroup(this);
    auto* groups = new QHBoxLayout;
    for (const auto& order : kGroupOrder) {
        auto* box = new QGroupBox(this);
        auto* column = new QVBoxLayout(box);
        for (int index : order) {
            if (index < 0) continue;
            // The button text is the model line itself, which is why Option1_Click can take
            // chosen_ straight from the button.
            auto* option = new QRadioButton(kOptions[index].line, box);
            option->setObjectName(QString("Option1(%1)").arg(index));
            options_[static_cast<size_t>(index)] = option;
            // The id equals the kOptions index, so idClicked reports which model line was picked.
            choice->addButton(option, index);
            column->addWidget(option);
        }
        column->addStretch();
        groups->addWidget(box);
    }
    // No routine lays out the values of this model: a file marked with it could not be shown.
    options_[5]->setEnabled(false);
    // idClicked fires for a user's click and for click() called in code alike, so scripted answers
    // update chosen_ the same way.
    connect(choice, &QButtonGroup::idClicked, this, [this](int index) { Option1_Click(index); });

    Command2 = new QPushButton("확인", this);
    Command2->setObjectName("Command2");
    // OK is the default button, so Enter confirms the preselected or chosen model.
    Command2->setDefault(true);
    Command1 = new QPushButton("취소", this);
    Command1->setObjectName("Command1");
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    auto* texts = new QVBoxLayout;
    texts->addWidget(Label1);
    texts->addWidget(Label2);
    auto* head = new QHBoxLayout;
    head->addWidget(Image1, 0, Qt::AlignTop);
    head->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    resize(460, 260);
}

QRadioButton* frmDataProcess::Option1(int index) const {
    // Out of range gives nullptr instead of failing; ShowModal relies on this for the scripted
    // option -1.
    if (index < 0 || index > 5) return nullptr;
    return options_[static_cast<size_t>(index)];
}

// Only the fixed texts change language; the option texts stay as model lines, since they are what
// gets written into the file.
void frmDataProcess::ApplyLanguage() {
    setWindowTitle(Lang.ProcessText(1));
    Label1->setText(Lang.ProcessText(2));
    Label2->setText(Lang.ProcessText(3));
    Command2->setText(Lang.ProcessText(4));
    Command1->setText(Lang.ProcessText(5));
}

void frmDataProcess::Form_Load() {
    ApplyLanguage();
    // Set directly because setChecked emits no clicked signal, so Option1_Click does not run here.
    chosen_ = kOptions[0].line;
    options_[0]->setChecked(true);
}

void frmDataProcess::Option1_Click(int index) {
    if (QRadioButton* option = Option1(index)) chosen_ = option->text();
}

void frmDataProcess::Command1_Click() {
    reject();
}

void frmDataProcess::reject() {
    // Cancel, Escape and the close box all end up here, so each of them leaves ProcessOK false.
    ProcessOK = false;
    QDialog::reject();
}

void frmDataProcess::Command2_Click() {
    QString error;
    // On success the dialog accepts; on failure the message box shows why and the base reject
    // closes the dialog, with ProcessOK already false from the result.
    ProcessOK = RewriteWithModelLine(FilePath(frmNo), chosen_, &error);
    if (!ProcessOK) {
        MsgBox(error, "Error", MsgIcon::Critical, this);
        QDialog::reject();
        return;
    }
    accept();
}

void frmDataProcess::ShowModal(QWidget* parent) {
    // Counted before either path, so real and scripted showings are counted alike.
    ++timesShown;
    frmDataProcess dialog(parent);
    dialog.Form_Load();
    if (!scripted) {
        // exec blocks until the user closes the dialog, and its handlers set ProcessOK.
        dialog.exec();
        return;
    }
    // An empty queue acts as {-1, false}: no option is clicked and Cancel is pressed. With a queue
    // of {{2, true}}, the first call picks "; QUL4300" and rewrites the file; a second call
    // cancels.
    const Answer answer = Answers().empty() ? Answer{-1, false} : Answers().front();
    if (!Answers().empty()) Answers().pop_front();
    if (QRadioButton* option = dialog.Option1(answer.option)) option->click();
    // The dialog is never shown here; the handlers run on the hidden dialog and set ProcessOK just
    // as a user's click would.
    if (answer.ok)
        dialog.Command2_Click();
    else
        dialog.Command1_Click();
}

void frmDataProcess::Script(std::deque<Answer> answers) {
    scripted = true;
    timesShown = 0;
    // The new queue replaces any answers still left from an earlier script.
    Answers() = std::move(answers);
}

void frmDataProcess::StopScript() {
    scripted = false;
    Answers().clear();
}

int frmDataProcess::TimesShown() {
    return timesShown;
}

bool RewriteWithModelLine(const QString& path, const QString& modelLine, QString* error) {
    auto failed = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QFile in(path);
    // The file is read whole and closed before anything is written, and each failure returns
    // through failed with its reason.
    if (QString why; !TryOpenForReading(in, &why)) return failed(why);
    const QByteArray old = in.readAll();
    // The error state and text are taken before close, so the message reported is the one from the
    // read.
    const bool readOk = in.error() == QFileDevice::NoError;
    const QString readError = in.errorString();
    in.close();
    if (!readOk) return failed(readError);
    // A file that cannot be written fails here, before any output is built or saved.
    if (!QFileInfo(path).isWritable()) return failed(QFile::tr("Permission denied"));

    // Only the model line is converted to system code-page bytes; the old bytes go in as they were
    // read.
    const QByteArray out = WithModelLine(old, ToSystemBytes(modelLine));

    QString why;
    // A successful save short-circuits to true; otherwise failed stores SaveWhole's reason and
    // gives false.
    return SaveWhole(path, out, &why) || failed(why);
}

}  // namespace tv
