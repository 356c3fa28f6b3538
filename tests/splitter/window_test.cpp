// The splitter's window: its checks, choosers and messages, through scripted dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "CSVSplitterApp.h"
#include "dialogs.h"
#include "special_files.h"
#include "split_fixture.h"

// Lets gtest print QStrings in failure messages as their text.
void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace ostrand::test {
namespace {

// A function-local static, so the one QApplication is built on first use and lives to the end of
// the program; argc and argv are static too because Qt keeps referring to them.
QApplication& App() {
    static int argc = 1;
    static char name[] = "test_splitter";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// The application must exist before the window the fixture holds.
struct AppFirst {
    AppFirst() { App(); }
};

// AppFirst is a base class, and bases are constructed before members, so App() has run before
// window is built.
class SplitterWindow : public ::testing::Test, private AppFirst {
  protected:
    // From here on, each box the window shows lands in script.boxes, and the choosers take
    // script's answers in order.
    void SetUp() override { SetDialogScript(&script); }
    void TearDown() override { SetDialogScript(nullptr); }

    // The one box shown since the last call.
    RecordedBox OnlyBox() {
        // With no box the check fails and an empty box is returned, so later checks fail instead
        // of reading past the list; the list is cleared for the next step.
        EXPECT_EQ(script.boxes.size(), 1u);
        RecordedBox box = script.boxes.empty() ? RecordedBox{} : script.boxes.back();
        script.boxes.clear();
        return box;
    }

    DialogScript script;
    CSVSplitterApp window;
};

// The Korean literals are UTF-8 in the source; reading them as UTF-8 makes them equal to the
// window's texts.
QString U(const char* text) {
    return QString::fromUtf8(text);
}

// Equal minimum and maximum sizes pin the window at 540×280; mode '1', rows, is selected at start.
TEST_F(SplitterWindow, LayoutTextsAndSize) {
    EXPECT_EQ(window.windowTitle(), U("QUL 운전 데이터 분할 프로그램"));
    EXPECT_EQ(window.size(), QSize(540, 280));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable";
    QStringList texts;
    for (const QLabel* l : window.findChildren<QLabel*>()) texts << l->text();
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>()) texts << b->text();
    for (const char* t : {"CSV 파일:", "파일 선택", "저장 위치:", "폴더 선택",
                          "분할 모드:", "행수로 분할 (10,000행 ~ 1,000,000행)",
                          "날짜로 분할 (1일 ~ 30일)", "분할 값:", "행", "분할 시작", "0%"}) {
        EXPECT_TRUE(texts.contains(U(t))) << t;
    }
    EXPECT_EQ(window.progress->value(), 0);
    EXPECT_EQ(window.progress->maximum(), 100);
    EXPECT_EQ(window.split_mode(), "1");
}

TEST_F(SplitterWindow, UnitLabelFollowsTheMode) {
    window.set_split_value("15");
    // The second radio button is the day mode; switching it changes the unit label but leaves the
    // value as typed.
    window.findChildren<QRadioButton*>().at(1)->click();
    EXPECT_EQ(window.split_mode(), "2");
    EXPECT_EQ(window.value_label->text(), U("일"));
    window.findChildren<QRadioButton*>().at(0)->click();
    EXPECT_EQ(window.value_label->text(), U("행"));
    EXPECT_EQ(window.split_value(), "15") << "the value is kept";
}

TEST_F(SplitterWindow, TheModeButtonsAreOneGroup) {
    const QList<QRadioButton*> buttons = window.findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // Clicking the selected button again keeps it selected; the mode is always the one shown.
    for (const int clicked : {0, 1, 1, 0, 0, 1}) {
        SCOPED_TRACE(clicked);
        buttons[clicked]->click();
        EXPECT_TRUE(buttons[clicked]->isChecked());
        EXPECT_FALSE(buttons[1 - clicked]->isChecked());
        EXPECT_EQ(window.split_mode(), clicked == 0 ? "1" : "2");
    }
    // The start checks the mode shown: days, so a row count is refused as a day count.
    window.set_file_path("x.csv");
    window.set_output_dir(QDir::tempPath());
    window.set_split_value("20000");
    // The last click left the day mode on, so 20000 fails the 1–30 day range rather than the row
    // range.
    window.start_splitting();
    EXPECT_EQ(OnlyBox().text, U("날짜 단위는 1에서 30 사이여야 합니다."));
}

// Rows follow the check order: file, folder, number format, then range. Only an empty file path is
// refused, so ' ' passes on to the folder check, and spaces around the folder are accepted.
// Thousands separators, exponents and decimals fail the format check, while a negative or 20-digit
// value fails the range. ' +30 ' and '010000' pass every check and fail only when 'x.csv' cannot
// be opened.
TEST_F(SplitterWindow, StartChecksInOrder) {
    ScratchDir dir;
    struct Row {
        const char* file;
        std::string folder;
        const char* mode;
        const char* value;
        const char* says;
    };
    const std::string ok = dir.path();
    WriteBytes(dir / "file", "a file, not a folder");
    const std::vector<Row> rows = {
        {"", "", "1", "", "CSV 파일을 선택해주세요."},
        {" ", "", "1", "", "유효한 저장 폴더를 선택해주세요."},
        {"x.csv", "  ", "1", "20000", "유효한 저장 폴더를 선택해주세요."},
        {"x.csv", dir / "missing", "1", "20000", "유효한 저장 폴더를 선택해주세요."},
        {"x.csv", dir / "file", "1", "20000", "유효한 저장 폴더를 선택해주세요."},
        {"x.csv", ok, "1", "", "올바른 숫자를 입력해주세요."},
        {"x.csv", "  " + ok + " ", "1", "10,000", "올바른 숫자를 입력해주세요."},
        {"x.csv", ok, "1", "1e4", "올바른 숫자를 입력해주세요."},
        {"x.csv", ok, "1", "10000.0", "올바른 숫자를 입력해주세요."},
        {"x.csv", ok, "1", "9999", "분할 행수는 10,000에서 1,000,000 사이여야 합니다."},
        {"x.csv", ok, "1", "1000001", "분할 행수는 10,000에서 1,000,000 사이여야 합니다."},
        {"x.csv", ok, "1", "-20000", "분할 행수는 10,000에서 1,000,000 사이여야 합니다."},
        {"x.csv", ok, "1", "99999999999999999999",
         "분할 행수는 10,000에서 1,000,000 사이여야 합니다."},
        {"x.csv", ok, "2", "0", "날짜 단위는 1에서 30 사이여야 합니다."},
        {"x.csv", ok, "2", "31", "날짜 단위는 1에서 30 사이여야 합니다."},
        // Passing every check: the missing input fails in processing.
        {"x.csv", ok, "2", " +30 ",
         "파일 처리 중 오류가 발생했습니다: No such file or directory: 'x.csv'"},
        {"x.csv", ok, "1", "010000",
         "파일 처리 중 오류가 발생했습니다: No such file or directory: 'x.csv'"},
    };
    // The same window is reused; each row sets all four fields, so nothing from an earlier row
    // carries over.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        window.set_file_path(U(r.file));
        window.set_output_dir(QString::fromStdString(r.folder));
        window.set_split_mode(U(r.mode));
        window.set_split_value(U(r.value));
        window.start_splitting();
        const RecordedBox box = OnlyBox();
        EXPECT_EQ(box.icon, BoxIcon::Error);
        EXPECT_EQ(box.title, U("오류"));
        EXPECT_EQ(box.text, U(r.says));
    }
}

// Answers are taken in order, and an empty answer is a cancel.
TEST_F(SplitterWindow, ChoosersFillTheFields) {
    script.open_answers = {"/data/a/first.csv", "/data/b/second.csv", ""};
    script.folder_answers = {"", "/data/out"};
    window.choose_file();
    EXPECT_EQ(window.file_path(), "/data/a/first.csv");
    EXPECT_EQ(window.output_dir(), "/data/a") << "a blank save folder takes the file's folder";
    window.choose_file();
    EXPECT_EQ(window.file_path(), "/data/b/second.csv");
    EXPECT_EQ(window.output_dir(), "/data/a") << "a filled-in save folder stays";
    window.choose_output_dir();
    EXPECT_EQ(window.output_dir(), "/data/a") << "cancelled";
    window.choose_output_dir();
    EXPECT_EQ(window.output_dir(), "/data/out");
    window.choose_file();
    EXPECT_EQ(window.file_path(), "") << "cancelled: the field empties";
    EXPECT_EQ(script.open_filters.front(), "CSV files (*.csv)");
    EXPECT_EQ(script.folder_titles.front(), U("분할 파일 저장 폴더 선택"));
}

// 10,001 rows at N 10,000 make two pieces, the second holding only the last row.
TEST_F(SplitterWindow, ASplitReportsItsPiecesAndProgress) {
    ScratchDir dir;
    const std::string input = dir / "data.csv";
    const auto rows = Rows("2024-03-01 08:15:00", 10001);
    WriteBytes(input, kHeader + Lines(rows));
    window.set_file_path(QString::fromStdString(input));
    window.set_output_dir(QString::fromStdString(dir.path()));
    window.set_split_value("10000");
    window.start_splitting();
    RecordedBox box = OnlyBox();
    EXPECT_EQ(box.icon, BoxIcon::Information);
    EXPECT_EQ(box.title, U("완료"));
    EXPECT_EQ(box.text, U("총 2개의 파일로 분할되었습니다."));
    EXPECT_EQ(window.progress->value(), 100);
    EXPECT_EQ(window.status_label->text(), U("처리 중... 100%"));
    EXPECT_EQ(ReadBytes(dir / "data_split2.csv"), kHeader + rows.back() + "\r\n");

    // Days: 10,001 minutes span 7 days and more.
    window.set_split_mode("2");
    // 10,001 minutes from 03-01 08:15 end on 03-08, inside one 30-day range, so nothing is split.
    window.set_split_value("30");
    window.start_splitting();
    box = OnlyBox();
    EXPECT_EQ(box.text, U("파일을 분할할 필요가 없습니다."));
    EXPECT_EQ(window.status_label->text(), U("처리 중... 100%"))
        << "unchanged when nothing is split";
}

TEST_F(SplitterWindow, ProcessingFailuresAreShown) {
    ScratchDir dir;
    const std::string input = dir / "data.csv";
    WriteBytes(input, kHeader + "2024-03-01 08:15:00,1\r\nnot a date,2\r\n");
    window.process_file(QString::fromStdString(input), QString::fromStdString(dir.path()), "2", 1);
    EXPECT_EQ(OnlyBox().text,
              U("파일 처리 중 오류가 발생했습니다: line 4: 'not a date' is not a date and time"));

    const std::string locked = dir / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // A process that can write into the read-only folder, such as the super-user, is pointed at
    // /sys instead.
    const std::string folder = ::access(locked.c_str(), W_OK) == 0 ? "/sys" : locked;
    WriteBytes(input, kHeader + Lines(Rows("2024-03-01 08:15:00", 10001)));
    window.process_file(QString::fromStdString(input), QString::fromStdString(folder), "1", 10000);
    const RecordedBox box = OnlyBox();
    EXPECT_EQ(box.title, U("오류"));
    // An access refusal shows its own message, without the processing-error prefix.
    EXPECT_EQ(box.text, U("관리자 권한으로 실행하여 주십시오."));
}

// Each input is refused by its type before its bytes are read, and /dev/zero reached through a
// link is refused too.
TEST_F(SplitterWindow, InputsAndPiecesThatAreNoFilesAreRefusedWithoutWaiting) {
    // A FIFO would block the open until its other end came; a device's bytes never end.
    ScratchDir dir;
    const std::string data = kHeader + Lines(Rows("2024-03-01 08:15:00", 10001));
    const tv::test::FifoRelease input(dir / "fifo.csv");
    const std::string zero = dir / "zero.csv";
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    for (const std::string& path : {input.path(), zero}) {
        window.process_file(QString::fromStdString(path), QString::fromStdString(dir.path()), "1",
                            10000);
        EXPECT_EQ(OnlyBox().text, U("파일 처리 중 오류가 발생했습니다: not a regular file: '") +
                                      QString::fromStdString(path) + "'");
    }
    EXPECT_FALSE(input.Fired());

    // A FIFO under the name of the first piece: refused, kept, and no piece stays.
    ScratchDir out;
    const std::string source = dir / "data.csv";
    WriteBytes(source, data);
    // A FIFO takes the first piece's name; the error notes that no piece was written, the FIFO is
    // kept, nothing else appears in the folder, and the input stays unchanged.
    const tv::test::FifoRelease piece(out / "data_split1.csv");
    window.process_file(QString::fromStdString(source), QString::fromStdString(out.path()), "1",
                        10000);
    EXPECT_EQ(OnlyBox().text, U("파일 처리 중 오류가 발생했습니다: not a regular file: '") +
                                  QString::fromStdString(piece.path()) + "'; pieces written: 0");
    EXPECT_FALSE(piece.Fired());
    EXPECT_TRUE(piece.Intact());
    EXPECT_EQ(Names(out.path()), std::vector<std::string>{"data_split1.csv"});
    EXPECT_EQ(ReadBytes(source), data);
}

}  // namespace
}  // namespace ostrand::test
