/*
 * Runs the splitter window: it builds a fixed-size grid of entries, mode buttons and a progress
 * bar, checks the typed values, and runs the split on the GUI thread. start_splitting validates
 * the file, the folder and the number, then process_file calls PrepareJob and then line_split for
 * mode "1" or date_split otherwise. The split's progress callback drives update_progress, which
 * repaints by processing events without user input. busy_ blocks a second start and any close
 * until the split returns or throws. Every outcome is reported through ShowMessage, so tests can
 * record it.
 */
#include "CSVSplitterApp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include "dialogs.h"
#include "split_error.h"
#include "splitter.h"
#include "splitter_main.h"

namespace ostrand {

namespace {

const char* const kTitle = "QUL 운전 데이터 분할 프로그램";
// The window's fixed size in pixels; create_widgets narrows the file entries to fit inside this
// width.
constexpr int kWidth = 540;
constexpr int kHeight = 280;
// Entry widths counted in '0' characters, turned into pixels by CharsWide.
constexpr int kFileEntryChars = 50;
constexpr int kValueEntryChars = 23;
// Width of the progress bar in pixels.
constexpr int kProgressLength = 400;

// A widget with room around it, as a grid cell's padding: padx left and right, pady above and
// below.
QWidget* Padded(QWidget* widget, int padx, int pady) {
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(padx, pady, padx, pady);
    layout->setSpacing(0);
    layout->addWidget(widget);
    return cell;
}

// Width of chars zero digits plus 8 pixels; for example, 7-pixel digits and 50 chars give 358.
int CharsWide(const QWidget* widget, int chars) {
    return widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 8;
}

// A whole number as typed: digits with an optional sign, blanks around them allowed. Values past
// the int range are clamped; they are out of every allowed range anyway.
bool ReadWholeNumber(const QString& text, int* value) {
    // The 0* drops leading zeros before the length test, so "0000000000012" reads as 12 and not as
    // an overlong number; "000" still leaves one "0" to capture.
    static const QRegularExpression kWhole(QStringLiteral("^\\s*([+-]?)0*([0-9]+)\\s*$"));
    const QRegularExpressionMatch match = kWhole.match(text);
    if (!match.hasMatch()) return false;
    const QString digits = match.captured(2);
    const bool negative = match.captured(1) == QLatin1String("-");
    // More than ten digits may not fit the conversion, so such a value is set to 1e11 and clamped
    // with the rest; "12345678901" and "9999999999" both become 2,000,000,000.
    const long long magnitude = digits.size() > 10 ? 100000000000LL : digits.toLongLong();
    const long long clamped = std::min<long long>(magnitude, 2000000000LL);
    *value = static_cast<int>(negative ? -clamped : clamped);
    return true;
}

// Paths are turned into the local file-name encoding for the byte-string file functions of the
// splitter.
std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

CSVSplitterApp::CSVSplitterApp(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QString::fromUtf8(kTitle));
    setWindowIcon(QIcon(resource_path("img/icon.png")));
    create_widgets();
    // This must come after create_widgets, because set_split_mode needs the buttons and the unit
    // label; it selects mode "1" at start.
    set_split_mode(QStringLiteral("1"));
    setFixedSize(kWidth, kHeight);
}

void CSVSplitterApp::create_widgets() {
    // Margins and spacing are zero because each cell's Padded container gives the room instead.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto centre = Qt::AlignCenter;

    auto* file_label = new QLabel(QString::fromUtf8("CSV 파일:"));
    file_entry_ = new QLineEdit;
    auto* file_button = new QPushButton(QString::fromUtf8("파일 선택"));
    auto* folder_label = new QLabel(QString::fromUtf8("저장 위치:"));
    output_entry_ = new QLineEdit;
    auto* folder_button = new QPushButton(QString::fromUtf8("폴더 선택"));
    auto* mode_label = new QLabel(QString::fromUtf8("분할 모드:"));
    rows_button_ = new QRadioButton(QString::fromUtf8("행수로 분할 (10,000행 ~ 1,000,000행)"));
    days_button_ = new QRadioButton(QString::fromUtf8("날짜로 분할 (1일 ~ 30일)"));
    // Each button sits in its own padding container, where Qt's automatic exclusivity cannot see
    // the other: the group keeps exactly one selected, so the one shown is always the mode.
    auto* mode_group = new QButtonGroup(this);
    mode_group->setExclusive(true);
    mode_group->addButton(rows_button_);
    mode_group->addButton(days_button_);
    auto* value_caption = new QLabel(QString::fromUtf8("분할 값:"));
    value_entry_ = new QLineEdit;
    value_label = new QLabel(QString::fromUtf8("행"));
    start_button_ = new QPushButton(QString::fromUtf8("분할 시작"));
    progress = new QProgressBar;
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    progress->setFixedWidth(kProgressLength);
    status_label = new QLabel(QStringLiteral("0%"));

    // The entries take their width in characters, but the window is fixed: the file entries give
    // up what the labels and buttons need.
    const int side = std::max({file_label->sizeHint().width(), folder_label->sizeHint().width(),
                               mode_label->sizeHint().width(), value_caption->sizeHint().width()}) +
                     20;
    // Both side and buttons add 20 for the 10 pixels Padded puts on the left and right, and the
    // last 20 is the entry cell's own padding. For example, side 90 and buttons 100 leave at most
    // 540 - 90 - 100 - 20 = 330 for each file entry.
    const int buttons =
        std::max(file_button->sizeHint().width(), folder_button->sizeHint().width()) + 20;
    const int entry =
        std::min(CharsWide(file_entry_, kFileEntryChars), kWidth - side - buttons - 20);
    file_entry_->setFixedWidth(entry);
    output_entry_->setFixedWidth(entry);
    // The unit label sits in the middle of the value's cell: the entry stops short of it.
    const int before_label = entry / 2 - value_label->sizeHint().width() / 2 - 16;
    // For example, an entry of 330 and a 14-pixel unit label give at most 165 - 7 - 16 = 142
    // pixels, so the value entry, left-aligned in the same cell, ends 16 pixels short of the
    // centred label.
    value_entry_->setFixedWidth(std::min(CharsWide(value_entry_, kValueEntryChars), before_label));

    grid->addWidget(Padded(file_label, 10, 5), 0, 0, left);
    grid->addWidget(Padded(file_entry_, 10, 5), 0, 1, centre);
    grid->addWidget(Padded(file_button, 10, 5), 0, 2, centre);
    grid->addWidget(Padded(folder_label, 10, 0), 1, 0, left);
    grid->addWidget(Padded(output_entry_, 10, 0), 1, 1, centre);
    grid->addWidget(Padded(folder_button, 10, 0), 1, 2, centre);
    grid->addWidget(Padded(mode_label, 10, 5), 2, 0, left);
    grid->addWidget(Padded(rows_button_, 10, 5), 2, 1, left);
    grid->addWidget(Padded(days_button_, 10, 5), 3, 1, left);
    grid->addWidget(Padded(value_caption, 10, 5), 4, 0, left);
    grid->addWidget(Padded(value_entry_, 10, 5), 4, 1, left);
    // This shares cell (4, 1) with the value entry; centred, it lies past the entry's right end.
    grid->addWidget(Padded(value_label, 0, 5), 4, 1, centre);
    grid->addWidget(Padded(start_button_, 0, 15), 5, 1, centre);
    // The progress bar and the status text span all three columns.
    grid->addWidget(Padded(progress, 10, 5), 6, 0, 1, 3, centre);
    grid->addWidget(Padded(status_label, 0, 0), 7, 0, 1, 3, centre);
    // Rows and columns keep their natural size; the spare room stays below and to the right.
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(3, 1);

    connect(file_button, &QPushButton::clicked, this, [this] { choose_file(); });
    connect(folder_button, &QPushButton::clicked, this, [this] { choose_output_dir(); });
    connect(start_button_, &QPushButton::clicked, this, [this] { start_splitting(); });
    // Only the button turning on acts here; the one turning off raises toggled(false) as well, and
    // that call is ignored.
    connect(rows_button_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) set_split_mode(QStringLiteral("1"));
    });
    connect(days_button_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) set_split_mode(QStringLiteral("2"));
    });
}

QString CSVSplitterApp::file_path() const {
    return file_entry_->text();
}
void CSVSplitterApp::set_file_path(const QString& path) {
    file_entry_->setText(path);
}
QString CSVSplitterApp::output_dir() const {
    return output_entry_->text();
}
void CSVSplitterApp::set_output_dir(const QString& folder) {
    output_entry_->setText(folder);
}
QString CSVSplitterApp::split_value() const {
    return value_entry_->text();
}
void CSVSplitterApp::set_split_value(const QString& value) {
    value_entry_->setText(value);
}

// Checking a button makes it raise toggled, which calls back here with the same mode. That second
// pass sets the same states and raises nothing more, so the recursion ends. Any mode other than
// "1" shows the day unit.
void CSVSplitterApp::set_split_mode(const QString& mode) {
    split_mode_ = mode;
    rows_button_->setChecked(mode == QLatin1String("1"));
    days_button_->setChecked(mode == QLatin1String("2"));
    _update_value_label();
}

void CSVSplitterApp::_update_value_label() {
    value_label->setText(QString::fromUtf8(split_mode_ == QLatin1String("1") ? "행" : "일"));
}

// A cancelled choice still clears the file entry. The save folder is filled from the chosen file's
// folder only while it is blank, so a folder already set is kept.
void CSVSplitterApp::choose_file() {
    const QString chosen = AskOpenFile(this, QStringLiteral("CSV files (*.csv)"));
    set_file_path(chosen);
    if (output_dir().trimmed().isEmpty()) {
        set_output_dir(chosen.isEmpty() ? QString() : QFileInfo(chosen).absolutePath());
    }
}

// Unlike the file chooser, a cancelled folder choice leaves the entry as it was.
void CSVSplitterApp::choose_output_dir() {
    const QString chosen = AskFolder(this, QString::fromUtf8("분할 파일 저장 폴더 선택"));
    if (!chosen.isEmpty()) set_output_dir(chosen);
}

// Every refusal is an error box with the same title; callers return right after it.
void CSVSplitterApp::Refuse(const QString& text) {
    ShowMessage(this, BoxIcon::Error, QString::fromUtf8("오류"), text);
}

// Checks run in this order and stop at the first failure, each with its own message: file given,
// folder an existing directory, number readable, number within the mode's range. The file path is
// used untrimmed; only the folder is trimmed.
void CSVSplitterApp::start_splitting() {
    // A start while a split is running does nothing.
    if (busy_) return;
    if (file_path().isEmpty()) return Refuse(QString::fromUtf8("CSV 파일을 선택해주세요."));
    const QString folder = output_dir().trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return Refuse(QString::fromUtf8("유효한 저장 폴더를 선택해주세요."));
    }
    int value = 0;
    if (!ReadWholeNumber(split_value(), &value)) {
        return Refuse(QString::fromUtf8("올바른 숫자를 입력해주세요."));
    }
    // Mode "1" takes 10,000 to 1,000,000; any other mode is treated as the date mode and takes 1
    // to 30.
    if (split_mode_ == QLatin1String("1") && (value < 10000 || value > 1000000)) {
        return Refuse(QString::fromUtf8("분할 행수는 10,000에서 1,000,000 사이여야 합니다."));
    }
    if (split_mode_ != QLatin1String("1") && (value < 1 || value > 30)) {
        return Refuse(QString::fromUtf8("날짜 단위는 1에서 30 사이여야 합니다."));
    }
    process_file(file_path(), folder, split_mode_, value);
}

void CSVSplitterApp::process_file(const QString& input_path, const QString& folder,
                                  const QString& mode, int value) {
    // busy_ is set before any work and cleared on every path below before a message box opens.
    // Until then closeEvent and start_splitting refuse, and once the outcome is shown they accept
    // again.
    busy_ = true;
    Feedback feedback;
    feedback.progress = [this](uint64_t done, uint64_t total) { update_progress(done, total); };
    // The splitter calls idle while it works. Events run without user input, so the window
    // repaints but takes no clicks or keys.
    feedback.idle = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    const QString done_title = QString::fromUtf8("완료");
    try {
        // PrepareJob may throw as well, and its errors are caught below like those of the split
        // itself.
        const SplitJob job = PrepareJob(Native(input_path), Native(folder));
        const SplitResult result = mode == QLatin1String("1") ? line_split(job, value, feedback)
                                                              : date_split(job, value, feedback);
        busy_ = false;
        // When result.needed is false, the box says no split was needed; otherwise it gives the
        // number of pieces.
        if (!result.needed) {
            ShowMessage(this, BoxIcon::Information, done_title,
                        QString::fromUtf8("파일을 분할할 필요가 없습니다."));
        } else {
            ShowMessage(
                this, BoxIcon::Information, done_title,
                QString::fromUtf8("총 %1개의 파일로 분할되었습니다.").arg(result.pieces.size()));
        }
        return;
    } catch (const SplitError& e) {
        busy_ = false;
        // An access refusal (EACCES or EPERM in FailOnFile) gets its own message instead of the
        // error text.
        if (e.access_refused()) {
            Refuse(QString::fromUtf8("관리자 권한으로 실행하여 주십시오."));
        } else {
            Refuse(QString::fromUtf8("파일 처리 중 오류가 발생했습니다: ") +
                   QString::fromLocal8Bit(e.what()));
        }
    } catch (const std::bad_alloc&) {
        // Out of memory gets a fixed text rather than the exception's what().
        busy_ = false;
        Refuse(QString::fromUtf8("파일 처리 중 오류가 발생했습니다: ") +
               QStringLiteral("out of memory"));
    } catch (const std::exception& e) {
        // Any other standard exception shows its what() text, read in the local encoding.
        busy_ = false;
        Refuse(QString::fromUtf8("파일 처리 중 오류가 발생했습니다: ") +
               QString::fromLocal8Bit(e.what()));
    }
}

void CSVSplitterApp::update_progress(uint64_t current, uint64_t total) {
    // A zero total counts as done. Otherwise the percentage is rounded down and capped at 100; for
    // example, 250 of 1000 gives 25.
    const uint64_t percent = total == 0 ? 100 : std::min<uint64_t>(100, current * 100 / total);
    progress->setValue(static_cast<int>(percent));
    status_label->setText(QString::fromUtf8("처리 중... %1%").arg(percent));
    // Repaint only: the window takes no input while a split runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CSVSplitterApp::closeEvent(QCloseEvent* event) {
    // A close request while busy_ is set is ignored, so the window cannot go away under a running
    // split.
    if (busy_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace ostrand
