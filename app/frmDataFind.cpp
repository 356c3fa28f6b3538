/*
 * Builds and runs the time-search dialog for the current set. Form_Load picks graph or table mode
 * from the active window and shows that window's time range. It splits the range into ten fields:
 * start at indices 0..4 and end at 5..9, in the order year, month, day, hour, minute. A FieldCheck
 * filters the keys and checks a field when it is left. The search button flushes that check, joins
 * the fields with the mode's separator, then either sets the graph's time axis or selects the
 * matching table row. Any search failure shows one error message and keeps the dialog open.
 */
#include "frmDataFind.h"

#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>

#include "MDIForm1.h"
#include "cwgraph.h"
#include "error.h"
#include "fieldcheck.h"
#include "fpspread.h"
#include "modDefine.h"
#include "msgbox.h"
#include "numtext.h"

namespace tv {
namespace {

constexpr int kRowHeight = 26;
constexpr int kFieldWidth = 64;

// Upper bounds of month, day, hour and minute; only these are tested when a field is left.
constexpr int kFieldLimit[5] = {0, 12, 31, 24, 59};

// TableCellTime compares against this text case-insensitively, so a locale without its own texts
// still matches cells written with "AM" or "PM".
QString Designator(bool pm) {
    const QLocale loc = QLocale::system();
    const QString text = pm ? loc.pmText() : loc.amText();
    return text.isEmpty() ? QString(pm ? "PM" : "AM") : text;
}

// Axis values are doubles and are rounded to the nearest whole DateTime; llround rounds halves
// away from zero, so 12.5 becomes 13.
DateTime AxisTime(double x) {
    return static_cast<DateTime>(std::llround(x));
}

}  // namespace

std::optional<DateTime> SearchTextTime(const QString& text, QChar sep) {
    // The separator is escaped so that "/", "-" or any other character matches literally.
    const QString s = QRegularExpression::escape(QString(sep));
    const QRegularExpression re("^(\\d{4})" + s + "(\\d{1,2})" + s +
                                "(\\d{1,2}) (\\d{1,2}):(\\d{1,2})$");
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int year = m.captured(1).toInt(), month = m.captured(2).toInt(),
              day = m.captured(3).toInt(), hour = m.captured(4).toInt(),
              minute = m.captured(5).toInt();
    // QDate::isValid refuses month 0 or 13 and day 31 of a 30-day month. Hour and minute need only
    // upper bounds, since \d cannot match a sign. A year below 100 is refused.
    if (year < 100 || !QDate::isValid(year, month, day) || hour > 23 || minute > 59)
        return std::nullopt;
    return MakeDateTime(year, month, day, hour, minute, 0);
}

DateTime TableCellTime(const QString& text) {
    static const QRegularExpression re(
        "^(\\d{4})-(\\d{2})-(\\d{2}) (.+) (\\d{1,2}):(\\d{2}):(\\d{2})$");
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) Fail("Type mismatch");
    const QString designator = m.captured(4);
    const bool am = designator.compare(Designator(false), Qt::CaseInsensitive) == 0;
    const bool pm = designator.compare(Designator(true), Qt::CaseInsensitive) == 0;
    int hour = m.captured(5).toInt();
    // Only the 12-hour clock is accepted: an hour outside 1..12, or a designator that is neither
    // the locale's morning nor its afternoon text, is no table time.
    if ((!am && !pm) || hour < 1 || hour > 12) Fail("Type mismatch");
    // Converts to 24 hours: 12 AM gives 12%12+0 = 0, 12 PM gives 0+12 = 12, and 3 PM gives 3+12 =
    // 15.
    hour = hour % 12 + (pm ? 12 : 0);
    const int year = m.captured(1).toInt(), month = m.captured(2).toInt(),
              day = m.captured(3).toInt();
    if (!QDate::isValid(year, month, day)) Fail("Type mismatch");
    return MakeDateTime(year, month, day, hour, m.captured(6).toInt(), m.captured(7).toInt());
}

frmDataFind::frmDataFind(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDataFind");
    // The design title; ApplyLanguage replaces it in Form_Load.
    setWindowTitle("데이타 검색");
    setModal(true);
    BuildControls();
}

void frmDataFind::BuildControls() {
    auto field = [this](QWidget* parent, int index) {
        auto* t = new QLineEdit(parent);
        t->setObjectName(QString("Text1(%1)").arg(index));
        t->setAlignment(Qt::AlignCenter);
        // The year fields (indices 0 and 5) take four characters, the others two.
        t->setMaxLength(index % 5 == 0 ? 4 : 2);
        t->setFixedSize(kFieldWidth, kRowHeight);
        // Each field is kept under its index so that Text1(index) and the FieldCheck index name
        // the same widget.
        text1_[static_cast<size_t>(index)] = t;
        return t;
    };
    auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };

    Label2 = label("Label2", "검색 시간");
    Label3 = label("Label3", "데이타 범위");
    const char* rows[5] = {"년", "월", "일", "시", "분"};
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(6);
    grid->setHorizontalSpacing(10);
    for (int i = 0; i < 2; ++i) {
        label5_[static_cast<size_t>(i)] =
            label(QString("Label5(%1)").arg(i), i == 0 ? "시작" : "종료");
        label5_[static_cast<size_t>(i)]->setAlignment(Qt::AlignCenter);
        grid->addWidget(label5_[static_cast<size_t>(i)], 0, i + 1);
    }
    // Each row gets its name label in column 0 and its start field in column 1; the end fields
    // come from the frame below.
    for (int i = 0; i < 5; ++i) {
        QLabel* l = label(QString("Label1(%1)").arg(i), QString::fromUtf8(rows[i]));
        l->setFixedHeight(kRowHeight);
        label1_[static_cast<size_t>(i)] = l;
        grid->addWidget(l, i + 1, 0);
        grid->addWidget(field(this, i), i + 1, 1, Qt::AlignCenter);
    }
    // The end fields sit in a frame of their own, so that the table search can lock them.
    frame1_ = new QFrame(this);
    frame1_->setObjectName("Frame1");
    auto* endColumn = new QVBoxLayout(frame1_);
    endColumn->setContentsMargins(0, 0, 0, 0);
    endColumn->setSpacing(grid->verticalSpacing());
    for (int i = 5; i < 10; ++i) endColumn->addWidget(field(frame1_, i), 0, Qt::AlignCenter);
    // The frame spans rows 1..5 of column 2. Its spacing equals the grid's, so each end field
    // lines up with its start field.
    grid->addWidget(frame1_, 1, 2, 5, 1);

    for (int i = 0; i < 3; ++i) {
        QLabel* l = label(QString("DataTime(%1)").arg(i), i == 0 ? "~" : "");
        l->setAlignment(Qt::AlignCenter);
        dataTime_[static_cast<size_t>(i)] = l;
    }
    // The start time, the "~" and the end time; the stretch factors share the width between the
    // two times.
    auto* range = new QHBoxLayout;
    range->addWidget(dataTime_[1], 1);
    range->addWidget(dataTime_[0]);
    range->addWidget(dataTime_[2], 1);

    command2_ = new QPushButton("검색", this);
    command2_->setObjectName("Command2");
    // Search is the default button, so Enter searches; cancel is kept from becoming default when
    // it has focus.
    command2_->setDefault(true);
    command1_ = new QPushButton("취소", this);
    command1_->setObjectName("Command1");
    command1_->setAutoDefault(false);
    connect(command2_, &QPushButton::clicked, this,
            [this] { Guarded("Command2_Click", [this] { Command2_Click(); }); });
    connect(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command2_);
    buttons->addWidget(command1_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(Label3);
    layout->addLayout(range);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    check_ = new FieldCheck(
        this, [this](int index, int16_t& key) { Text1_KeyPress(index, key); },
        [this](int index) { return Text1_LostFocus(index); });
    for (int i = 0; i < 10; ++i) check_->Watch(text1_[static_cast<size_t>(i)], i);
    // Leaving a field for cancel runs no check, so cancelling never shows an error first.
    check_->Exempt(command1_);
}

QLineEdit* frmDataFind::Text1(int index) const {
    if (index < 0 || index > 9) Fail("Control array element does not exist");
    return text1_[static_cast<size_t>(index)];
}
QLabel* frmDataFind::DataTime(int index) const {
    if (index < 0 || index > 2) Fail("Control array element does not exist");
    return dataTime_[static_cast<size_t>(index)];
}
QLabel* frmDataFind::Label1(int index) const {
    if (index < 0 || index > 4) Fail("Control array element does not exist");
    return label1_[static_cast<size_t>(index)];
}
QLabel* frmDataFind::Label5(int index) const {
    if (index < 0 || index > 1) Fail("Control array element does not exist");
    return label5_[static_cast<size_t>(index)];
}

void frmDataFind::ApplyLanguage() {
    setWindowTitle(Lang.FindText(1));
    for (int i = 0; i < 5; ++i) Label1(i)->setText(Lang.FindText(2 + i));
    Label2->setText(Lang.FindText(7));
    Label3->setText(Lang.FindText(8));
    Label5(0)->setText(Lang.FindText(9));
    Label5(1)->setText(Lang.FindText(10));
    command2_->setText(Lang.FindText(11));
    command1_->setText(Lang.FindText(12));
}

// An example of the name test: a window class "tv::frmDataGraph_1" gives "frmDataGraph_1", whose
// first ten characters "frmDataGra" mean Graph. No window, or any other class, gives None.
frmDataFind::Mode frmDataFind::ModeOfActiveWindow() {
    auto* main = dynamic_cast<MainForm*>(MDIForm1);
    if (!main || !main->MdiArea()) return Mode::None;
    QMdiSubWindow* sub = main->MdiArea()->currentSubWindow();
    if (!sub || !sub->widget()) return Mode::None;
    // The class name without its namespace tells graph windows from table windows.
    const QString name = QString(sub->widget()->metaObject()->className()).section("::", -1);
    if (name.left(10) == "frmDataGra") return Mode::Graph;
    if (name.left(10) == "frmDataDig") return Mode::Table;
    return Mode::None;
}

void frmDataFind::Form_Load() {
    ApplyLanguage();
    // The set number is taken once here; both searches use it even if the current set changes
    // while the dialog is open.
    n_ = frmNo;
    mode_ = ModeOfActiveWindow();
    // The merge table holds one grid per file and no single time column: its set is
    // searched on its graph.
    if (mode_ == Mode::Table && (!frmDigital(n_) || !frmDigital(n_)->fpSpread1))
        mode_ = Mode::Graph;
    if (mode_ == Mode::Graph) {
        GraphWindowFace* w = frmObject(n_);
        if (!w) Fail("Object variable not set");
        const CWAxis& x = w->CWGraph1->Axes(1);
        // The shown range is the axis's current span, which may already be zoomed.
        DataTime(1)->setText(FormatDateTime(AxisTime(x.Minimum()), "yyyy-MM-dd hh:mm:ss"));
        DataTime(2)->setText(FormatDateTime(AxisTime(x.Maximum()), "yyyy-MM-dd hh:mm:ss"));
        DateSep = "/";
    } else if (mode_ == Mode::Table) {
        const fpSpread& grid = *frmDigital(n_)->fpSpread1;
        // The first and last rows' time cells give the range. A cell that is no table time fails
        // here, before the dialog is shown.
        DataTime(1)->setText(FormatDateTime(TableCellTime(grid.GetText(1, 1)), "yyyy-MM-dd hh:mm"));
        DataTime(2)->setText(
            FormatDateTime(TableCellTime(grid.GetText(1, grid.MaxRows())), "yyyy-MM-dd hh:mm"));
        DateSep = "-";
        // The table search reads only the start time, so the end fields are locked.
        frame1_->setEnabled(false);
    }
    // Both range formats put the parts at fixed positions: year at 0..3, month at 5..6, day at
    // 8..9, hour at 11..12 and minute at 14..15. The graph's seconds are dropped. In None mode the
    // labels are empty, so all fields stay empty.
    StartTime = DataTime(1)->text();
    EndTime = DataTime(2)->text();
    for (int half = 0; half < 2; ++half) {
        const QString& t = half == 0 ? StartTime : EndTime;
        const int base = 5 * half;
        Text1(base + 0)->setText(t.mid(0, 4));
        Text1(base + 1)->setText(t.mid(5, 2));
        Text1(base + 2)->setText(t.mid(8, 2));
        Text1(base + 3)->setText(t.mid(11, 2));
        Text1(base + 4)->setText(t.mid(14, 2));
    }
}

void frmDataFind::Text1_KeyPress(int /*index*/, int16_t& keyAscii) {
    if (keyAscii == 8 || (keyAscii >= '0' && keyAscii <= '9')) return;
    keyAscii = 0;
}

bool frmDataFind::Text1_LostFocus(int index) {
    QLineEdit* f = Text1(index);
    const QString text = f->text();
    const int part = index % 5;
    bool accepted;
    if (part == 0) {
        accepted = text.length() == 4 && !(text < DataTime(1)->text().left(4)) &&
                   !(text > DataTime(2)->text().left(4));
    } else {
        const double value = LeadingNumber(text);
        // The text is read as a number up to its first non-digit.
        accepted = value <= kFieldLimit[part];
        // An accepted, non-empty text is padded to two digits, so "7" becomes "07".
        if (accepted && !text.isEmpty()) f->setText(FormatNumber(value, "00"));
    }
    if (accepted) return true;
    // After the message the field is emptied and takes the focus back. FieldCheck's running flag
    // keeps that focus move from starting another check.
    MsgBox(Lang.FindText(14), "Error", MsgIcon::None, this);
    f->clear();
    f->setFocus();
    return false;
}

void frmDataFind::Command2_Click() {
    // The check of a field just left comes first; a refused field drops the click.
    if (!check_->Flush()) return;
    auto compose = [this](int base) {
        // The joined text has the form year, separator, month, separator, day, space, hour, colon,
        // minute, which is the form SearchTextTime parses.
        return Text1(base)->text() + DateSep + Text1(base + 1)->text() + DateSep +
               Text1(base + 2)->text() + " " + Text1(base + 3)->text() + ":" +
               Text1(base + 4)->text();
    };
    StartTime = compose(0);
    EndTime = compose(5);
    try {
        if (mode_ == Mode::Graph)
            SearchGraph();
        else if (mode_ == Mode::Table)
            SearchTable();
        else
            accept();
    } catch (const std::exception&) {
        // "Type mismatch", a reversed span, a missing window and "Not found" all end here with the
        // same message, and the dialog stays open.
        MsgBox(Lang.FindText(14), "Error", MsgIcon::None, this);
    }
}

void frmDataFind::SearchGraph() {
    const auto start = SearchTextTime(StartTime, DateSep[0]);
    const auto end = SearchTextTime(EndTime, DateSep[0]);
    // Separator "/" in graph mode; an emptied field, month 0 or hour 24 all fail here.
    if (!start || !end) Fail("Type mismatch");
    // An empty or reversed span would show no data at all.
    if (*start >= *end) Fail("Invalid procedure call or argument");
    GraphWindowFace* w = frmObject(n_);
    if (!w) Fail("Object variable not set");
    // Only the time axis changes; the value axes keep their range.
    w->CWGraph1->Axes(1).SetMinMax(static_cast<double>(*start), static_cast<double>(*end));
    accept();
}

void frmDataFind::SearchTable() {
    // The table shows "yyyy-mm-dd", the designator, "h:mm:ss": a minute is the text without
    // its seconds. A text that is no date-time is searched as it stands and is not found.
    QString wanted = StartTime;
    if (const auto start = SearchTextTime(StartTime, DateSep[0])) {
        wanted = fpSpread::DateTimeText(*start);
        // Drops the ":ss" ending, so a cell text ending "3:07:00" is searched as ending "3:07".
        wanted.chop(3);
    }
    TableWindowFace* table = frmDigital(n_);
    if (!table || !table->fpSpread1) Fail("Object variable not set");
    fpSpread& grid = *table->fpSpread1;
    const int64_t row = grid.SearchCol(1, 1, grid.MaxRows(), wanted, 2);
    // SearchCol gives a row below 1 when column 1 has no such text.
    if (row < 1) Fail("Not found");
    grid.SetRow(row);
    grid.SetAction(1);
    accept();
}

void frmDataFind::Command1_Click() {
    reject();
}

void ShowDataFind() {
    // The dialog lives on the stack with the main window as parent. Form_Load runs before exec, so
    // a failure in it propagates to the caller and no dialog appears.
    frmDataFind dialog(MDIForm1 ? MDIForm1->Window() : nullptr);
    dialog.Form_Load();
    dialog.exec();
}

}  // namespace tv
