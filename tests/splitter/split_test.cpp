// The row and day splits on small files, run without a window, each case under every tuning.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "csvbound.h"
#include "file_io.h"
#include "split_error.h"
#include "split_fixture.h"

namespace ostrand::test {
namespace {

using Files = std::map<std::string, std::string>;

// What one split left behind, filled in by RunSplit whether the split returned or threw.
struct Outcome {
    bool needed = false;
    std::vector<int> pieces;
    Files files;  // everything in the save folder afterwards
    std::optional<SplitError> error;
    // Values from the last progress call; RunSplit also checks that done never falls back between
    // calls.
    uint64_t last_done = 0, last_total = 0;
};

// Writes input under name into a fresh scratch folder, splits it into an 'out' subfolder with the
// given tuning, by rows for 'r' and by days otherwise, and gathers the result, the error and every
// file left in 'out'. The scratch folder goes when the call returns, so only the copied bytes
// survive.
Outcome RunSplit(const std::string& input, char mode, int value, const Tuning& tuning,
                 const std::string& name = "data.csv") {
    ScratchDir dir;
    const std::string in_path = dir / name;
    const std::string out = dir / "out";
    fs::create_directory(out);
    WriteBytes(in_path, input);
    Outcome outcome;
    Feedback feedback;
    feedback.progress = [&](uint64_t done, uint64_t total) {
        EXPECT_GE(done, outcome.last_done);
        outcome.last_done = done;
        outcome.last_total = total;
    };
    // A SplitError is caught and kept, not rethrown, so the files a failing split left can still
    // be read below.
    try {
        SplitJob job = PrepareJob(in_path, out);
        job.tuning = tuning;
        const SplitResult r =
            mode == 'r' ? line_split(job, value, feedback) : date_split(job, value, feedback);
        outcome.needed = r.needed;
        outcome.pieces = r.pieces;
    } catch (const SplitError& e) {
        outcome.error = e;
    }
    for (const std::string& piece : Names(out)) outcome.files[piece] = ReadBytes(out + "/" + piece);
    // Checked after success and failure alike.
    EXPECT_EQ(ReadBytes(in_path), input) << "the input must never change";
    return outcome;
}

class SplitterCases : public ::testing::TestWithParam<NamedTuning> {};

// One table entry: input bytes, split mode and value, and the exact pieces by name.
struct Case {
    const char* name;
    std::string input;
    char mode;  // 'r' rows, 'd' days
    int value;
    Files expected;  // empty: no split needed
};

// Runs one case under one tuning; a split counts as needed exactly when pieces are expected, and
// both the files on disk and the returned piece list must match the expected count.
void Check(const Case& c, const Tuning& tuning) {
    SCOPED_TRACE(c.name);
    const Outcome got = RunSplit(c.input, c.mode, c.value, tuning);
    ASSERT_FALSE(got.error) << got.error->what();
    EXPECT_EQ(got.needed, !c.expected.empty());
    EXPECT_EQ(got.files.size(), c.expected.size());
    for (const auto& [name, bytes] : c.expected) {
        ASSERT_TRUE(got.files.count(name)) << name;
        EXPECT_EQ(got.files.at(name), bytes) << name;
    }
    EXPECT_EQ(got.pieces.size(), c.expected.size());
    if (!c.expected.empty()) {
        EXPECT_EQ(got.last_done, got.last_total) << "progress ends at 100%";
    }
}

// Row-count splits: each piece gets the header lines plus the next N data rows. With 25 rows at N
// 7 the pieces hold rows 1–7, 8–14, 15–21 and 22–25.
TEST_P(SplitterCases, RowPiecesHoldExactlyNRowsInOrder) {
    // 10,001 rows at N 10,000 are one row more than a piece holds, the smallest input that needs a
    // split.
    const auto rows = Rows("2024-03-01 08:15:00", 10001);
    const auto small = Rows("2024-03-01 00:00:00", 25);
    std::vector<std::string> with_comment = Slice(small, 0, 4);
    // A ';' line after data has begun, placed as the third of the four lines.
    with_comment.insert(with_comment.begin() + 2, "; a note");
    std::vector<std::string> eleven;
    // Eleven ';' lines: the header is at most ten, so the eleventh counts as the first data row;
    // at N 2 it shares piece 1 with small[0], and piece 2 gets small[1] and small[2] under the
    // same ten-line header.
    for (int i = 1; i <= 11; ++i) eleven.push_back("; header " + std::to_string(i));
    const std::string ten_header = Lines(Slice(eleven, 0, 10));
    // Blank lines, including one holding only spaces and a tab, are dropped and not counted, so
    // three real rows at N 2 give pieces of 2 and 1.
    const std::vector<Case> cases = {
        {"10,000 rows at N 10,000: no need",
         kHeader + Lines(Slice(rows, 0, 10000)),
         'r',
         10000,
         {}},
        {"10,001 rows at N 10,000",
         kHeader + Lines(rows),
         'r',
         10000,
         {{"data_split1.csv", kHeader + Lines(Slice(rows, 0, 10000))},
          {"data_split2.csv", kHeader + Lines(Slice(rows, 10000, 1))}}},
        {"only the last piece is shorter",
         kHeader + Lines(small),
         'r',
         7,
         {{"data_split1.csv", kHeader + Lines(Slice(small, 0, 7))},
          {"data_split2.csv", kHeader + Lines(Slice(small, 7, 7))},
          {"data_split3.csv", kHeader + Lines(Slice(small, 14, 7))},
          {"data_split4.csv", kHeader + Lines(Slice(small, 21, 7))}}},
        {"blank lines are no rows and are dropped",
         kHeader + "\r\n" + small[0] + "\r\n\r\n  \t\r\n" + small[1] + "\r\n" + small[2] +
             "\r\n\r\n",
         'r',
         2,
         {{"data_split1.csv", kHeader + Lines(Slice(small, 0, 2))},
          {"data_split2.csv", kHeader + Lines(Slice(small, 2, 1))}}},
        {"blank lines do not make a split needed",
         kHeader + Lines(Slice(small, 0, 3)) + "\r\n\r\n\r\n",
         'r',
         3,
         {}},
        {"LF line ends and a last line without one become CR LF",
         "; QUL4500\n;\n" + small[0] + "\n" + small[1] + "\r\n" + small[2],
         'r',
         2,
         {{"data_split1.csv", "; QUL4500\r\n;\r\n" + Lines(Slice(small, 0, 2))},
          {"data_split2.csv", "; QUL4500\r\n;\r\n" + Lines(Slice(small, 2, 1))}}},
        {"a ';' line among the data is a data row",
         kHeader + Lines(with_comment),
         'r',
         3,
         {{"data_split1.csv", kHeader + Lines(Slice(with_comment, 0, 3))},
          {"data_split2.csv", kHeader + Lines(Slice(with_comment, 3, 3))}}},
        {"an eleventh ';' line is a data row",
         Lines(eleven) + Lines(Slice(small, 0, 3)),
         'r',
         2,
         {{"data_split1.csv", ten_header + "; header 11\r\n" + small[0] + "\r\n"},
          {"data_split2.csv", ten_header + Lines(Slice(small, 1, 2))}}},
        {"quotes and embedded commas pass unchanged",
         kHeader +
             "2024-03-01 00:00:00,\"1,5\",x\r\n\"2024-03-01 00:01:00\",'a',\"\"\"q\"\"\"\r\n" +
             "2024-03-01 00:02:00, spaced ,,\r\n",
         'r',
         2,
         {{"data_split1.csv",
           kHeader +
               "2024-03-01 00:00:00,\"1,5\",x\r\n\"2024-03-01 00:01:00\",'a',\"\"\"q\"\"\"\r\n"},
          {"data_split2.csv", kHeader + "2024-03-01 00:02:00, spaced ,,\r\n"}}},
        {"no header lines",
         Lines(Slice(small, 0, 3)),
         'r',
         2,
         {{"data_split1.csv", Lines(Slice(small, 0, 2))},
          {"data_split2.csv", Lines(Slice(small, 2, 1))}}},
        {"only header lines: no need", kHeader, 'r', 10000, {}},
        {"an empty file: no need", "", 'r', 10000, {}},
    };
    // Every case runs under the suite's tuning parameter.
    for (const Case& c : cases) Check(c, GetParam().tuning);
}

// Day splits: ranges of D days start at midnight of the earliest row's day. With rows from 03-01
// 08:15 to 03-08 17:40 at D 3, the ranges are 03-01–03-03, 03-04–03-06 and 03-07–03-09, giving
// rows 1–4, 5–7 and 8–9; at D 8 all fall in one range, so no split is needed.
TEST_P(SplitterCases, DayPiecesFollowRangesFromTheEarliestRow) {
    const std::vector<std::string> week = {
        "2024-03-01 08:15:00,1", "2024-03-01 20:00:00,2", "2024-03-02 10:00:00,3",
        "2024-03-03 10:00:00,4", "2024-03-04 10:00:00,5", "2024-03-05 10:00:00,6",
        "2024-03-06 10:00:00,7", "2024-03-07 10:00:00,8", "2024-03-08 17:40:00,9"};
    const std::string input = kHeader + Lines(week);
    // Builds an expected piece from 1-based positions in week.
    auto piece = [&](std::initializer_list<int> rows) {
        std::string text = kHeader;
        for (int r : rows) text += week[r - 1] + "\r\n";
        return text;
    };
    // The earliest is b on 03-01, so at D 2 the ranges start on 03-01: b and d fall in the first,
    // a and e in the second, c in the third, each piece keeping file order.
    const std::vector<std::string> shuffled = {"2024-03-03 10:00:00,a", "2024-03-01 09:00:00,b",
                                               "2024-03-05 23:59:59,c", "2024-03-02 12:00:00,d",
                                               "2024-03-03 11:00:00,e"};
    std::vector<std::string> eleven;
    for (int i = 1; i <= 11; ++i) eleven.push_back("; header " + std::to_string(i));
    const std::string ten_header = Lines(Slice(eleven, 0, 10));
    // A range with no row writes no piece but keeps its number: at D 2, rows on 03-01, 03-05 and
    // 03-06 give pieces 1 and 3. Leading ';' lines past the tenth, and '; before', go with the
    // first data row in the file, here 03-07, not with the earliest row.
    const std::vector<Case> cases = {
        {"8 days at D 8: no need", input, 'd', 8, {}},
        {"D 3",
         input,
         'd',
         3,
         {{"data_split1.csv", piece({1, 2, 3, 4})},
          {"data_split2.csv", piece({5, 6, 7})},
          {"data_split3.csv", piece({8, 9})}}},
        {"D 2: the fifth range holds no row",
         input,
         'd',
         2,
         {{"data_split1.csv", piece({1, 2, 3})},
          {"data_split2.csv", piece({4, 5})},
          {"data_split3.csv", piece({6, 7})},
          {"data_split4.csv", piece({8, 9})}}},
        {"days without rows leave gaps in the numbering",
         kHeader + Lines({week[0], week[5], week[6]}),
         'd',
         2,
         {{"data_split1.csv", piece({1})}, {"data_split3.csv", piece({6, 7})}}},
        {"rows out of order: every row lands by its time, in file order",
         kHeader + Lines(shuffled),
         'd',
         2,
         {{"data_split1.csv", kHeader + Lines({shuffled[1], shuffled[3]})},
          {"data_split2.csv", kHeader + Lines({shuffled[0], shuffled[4]})},
          {"data_split3.csv", kHeader + Lines({shuffled[2]})}}},
        {"a last row at midnight opens its own range",
         kHeader + "2024-03-01 00:00:00,1\r\n2024-03-03 00:00:00,2\r\n",
         'd',
         1,
         {{"data_split1.csv", kHeader + "2024-03-01 00:00:00,1\r\n"},
          {"data_split3.csv", kHeader + "2024-03-03 00:00:00,2\r\n"}}},
        {"comments travel with the row before them; leading ones with the first row",
         Lines(eleven) + "; before\r\n" + week[7] + "\r\n; after 8\r\n\r\n" + week[0] +
             "\r\n; after 1\r\n; and again\r\n" + week[1] + "\r\n",
         'd',
         3,
         {{"data_split1.csv",
           ten_header + week[0] + "\r\n; after 1\r\n; and again\r\n" + week[1] + "\r\n"},
          {"data_split3.csv",
           ten_header + "; header 11\r\n; before\r\n" + week[7] + "\r\n; after 8\r\n"}}},
        {"blank lines and LF ends in the day split",
         "; QUL4500\n" + week[0] + "\n\n" + week[8],
         'd',
         7,
         {{"data_split1.csv", "; QUL4500\r\n" + week[0] + "\r\n"},
          {"data_split2.csv", "; QUL4500\r\n" + week[8] + "\r\n"}}},
        {"other date forms and a quoted date",
         kHeader + "2024/03/01 08:15,1\r\n\"2024-03-05T10:00:00\",2\r\n 2024-03-09 ,3\r\n",
         'd',
         4,
         {{"data_split1.csv", kHeader + "2024/03/01 08:15,1\r\n"},
          {"data_split2.csv", kHeader + "\"2024-03-05T10:00:00\",2\r\n"},
          {"data_split3.csv", kHeader + " 2024-03-09 ,3\r\n"}}},
    };
    for (const Case& c : cases) Check(c, GetParam().tuning);
}

// Row i lands on day (i*37) % 40, which visits all 40 days in a scattered order, offset by i
// seconds; at D 5 from 2024-01-01 that gives eight ranges, range = day / 5. For example, i = 1
// falls on day 37 and so in piece 8.
TEST_P(SplitterCases, LongDayFilesWithScatteredRows) {
    // Many days, rows going back and forth in time: the plan overflows or not by tuning, the
    // pieces must be the same.
    std::vector<std::string> rows;
    for (int i = 0; i < 400; ++i) {
        const int day = (i * 37) % 40;
        rows.push_back(TimeText(At("2024-01-01 00:00:00") + day * kSecondsPerDay + i) + "," +
                       std::to_string(i));
    }
    // The expected pieces use the same formula, each listing its rows in file order.
    Files expected;
    for (int range = 0; range < 8; ++range) {
        std::string text = kHeader;
        for (int i = 0; i < 400; ++i) {
            if ((i * 37) % 40 / 5 == range) text += rows[i] + "\r\n";
        }
        expected["data_split" + std::to_string(range + 1) + ".csv"] = text;
    }
    Check(Case{"scattered", kHeader + Lines(rows), 'd', 5, expected}, GetParam().tuning);
}

// Each tuning from Tunings() becomes one instance, named by its name field.
INSTANTIATE_TEST_SUITE_P(Tunings, SplitterCases, ::testing::ValuesIn(Tunings()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplitterFailures, ProcessingFailuresWriteNothing) {
    struct Bad {
        const char* name;
        std::string input;
        char mode;
        const char* says;
    };
    const std::vector<Bad> cases = {
        {"a date that is no date",
         kHeader + "2024-03-01 00:00:00,1\r\n2024-02-30 10:00:00,2\r\n"
                   "2024-03-09 00:00:00,3\r\n",
         'd', "line 4: '2024-02-30 10:00:00' is not a date and time"},
        {"a title row", kHeader + "TIME,PV,SP\r\n2024-03-01 00:00:00,1\r\n", 'd', "line 3: 'TIME'"},
        {"only header lines in the day split", kHeader + "\r\n", 'd', "no data rows"},
        {"a byte ASCII cannot decode, past the detected part",
         kHeader + Lines(Rows("2024-03-01 00:00:00", 3)) +
             "2024-03-01 01:00:00,\xB0"
             "C\r\n" +
             Lines(Rows("2024-03-03 00:00:00", 3)),
         'r', "line 6: 'ASCII' cannot decode byte 0xb0"},
        {"invalid UTF-8",
         "; QUL4500 \xEC\x98\xA8\xEB\x8F\x84\r\n" + Lines(Rows("2024-03-01 00:00:00", 3)) +
             "2024-03-05 00:00:00,\xEC\x98\r\n",
         'r', "line 5"},
        {"a binary file",
         std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0",
                     24) +
             std::string(3000, '\x01') + "\n\n\n",
         'r', "not a text file"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        for (const NamedTuning& t : Tunings()) {
            // Values that would need a split on valid input: 2 rows or 1 day.
            const Outcome got = RunSplit(c.input, c.mode, c.mode == 'r' ? 2 : 1, t.tuning);
            ASSERT_TRUE(got.error);
            EXPECT_FALSE(got.error->access_refused());
            EXPECT_NE(std::string(got.error->what()).find(c.says), std::string::npos)
                << got.error->what();
            EXPECT_TRUE(got.files.empty());
        }
    }
}

// The error carries the system's text for a missing file and is not counted as an access refusal.
TEST(SplitterFailures, MissingInput) {
    ScratchDir dir;
    try {
        PrepareJob(dir / "gone.csv", dir.path());
        FAIL() << "no failure";
    } catch (const SplitError& e) {
        EXPECT_FALSE(e.access_refused());
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos);
    }
}

// A folder this process may not write into: mode 0555 binds others, not the super-user, whom
// /sys still refuses.
std::optional<std::string> RefusingFolder(const ScratchDir& dir) {
    // Tries a folder the owner may only read and enter, then /sys. access failing with EACCES
    // settles it; otherwise a probe file is created and removed, and a create failing with EACCES
    // settles it too. Without either, the caller gets nullopt.
    const std::string folder = dir / "locked";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    for (const std::string& f : {folder, std::string("/sys")}) {
        if (::access(f.c_str(), W_OK) != 0 && errno == EACCES) return f;
        const std::string probe = f + "/probe";
        if (FILE* p = std::fopen(probe.c_str(), "w")) {
            std::fclose(p);
            std::remove(probe.c_str());
        } else if (errno == EACCES) {
            return f;
        }
    }
    return std::nullopt;
}

// A write refused by the system is flagged by access_refused, which the processing failures above
// never set.
TEST(SplitterFailures, RefusedAccessIsToldApart) {
    ScratchDir dir;
    const auto folder = RefusingFolder(dir);
    if (!folder) GTEST_SKIP() << "no folder refuses this process";
    const std::string input = dir / "data.csv";
    WriteBytes(input, kHeader + Lines(Rows("2024-03-01 00:00:00", 5)));
    SplitJob job = PrepareJob(input, *folder);
    try {
        line_split(job, 2);
        FAIL() << "no failure";
    } catch (const SplitError& e) {
        EXPECT_TRUE(e.access_refused()) << e.what();
    }
}

// Five rows at N 2 need three pieces, and the second already exists read-only. The failure is an
// access refusal, the old bytes stay, and piece 3 is never started, so pieces go out in order and
// stop at the first refused one.
TEST(SplitterFailures, ALockedPieceIsARefusedAccess) {
    ScratchDir dir;
    const std::string input = dir / "data.csv";
    WriteBytes(input, kHeader + Lines(Rows("2024-03-01 00:00:00", 5)));
    const std::string locked = dir / "data_split2.csv";
    WriteBytes(locked, "kept");
    fs::permissions(locked, fs::perms::owner_read);
    if (::access(locked.c_str(), W_OK) == 0) GTEST_SKIP() << "this process writes read-only files";
    try {
        line_split(PrepareJob(input, dir.path()), 2);
        FAIL() << "no failure";
    } catch (const SplitError& e) {
        EXPECT_TRUE(e.access_refused()) << e.what();
    }
    EXPECT_EQ(ReadBytes(locked), "kept");
    EXPECT_FALSE(fs::exists(dir / "data_split3.csv"));
}

// Ten rows at N 2 need five pieces, and a folder sits where piece 3 goes. Pieces 1 and 2 stay
// complete, the folder is left as it was, and no later piece appears.
TEST(SplitterFailures, AFailingPieceKeepsOnlyThePiecesBeforeIt) {
    for (const NamedTuning& t : Tunings()) {
        SCOPED_TRACE(t.name);
        ScratchDir dir;
        const std::string input = dir / "data.csv";
        const auto rows = Rows("2024-03-01 00:00:00", 10);
        WriteBytes(input, kHeader + Lines(rows));
        const std::string out = dir / "out";
        fs::create_directories(out + "/data_split3.csv");  // a piece name taken by a folder
        SplitJob job = PrepareJob(input, out);
        job.tuning = t.tuning;
        EXPECT_THROW(line_split(job, 2), SplitError);
        EXPECT_EQ(Names(out), (std::vector<std::string>{"data_split1.csv", "data_split2.csv",
                                                        "data_split3.csv"}));
        EXPECT_TRUE(fs::is_directory(out + "/data_split3.csv"));
        // Piece 2 holds rows 3 and 4.
        EXPECT_EQ(ReadBytes(out + "/data_split2.csv"), kHeader + Lines(Slice(rows, 2, 2)));
    }
}

TEST(SplitterFailures, AFullDiskKeepsThePiecesWrittenBeforeIt) {
    // Two rows a day for five days: five pieces of two rows by rows or by days. The disk has room
    // for two pieces and half of the third.
    const auto rows = Rows("2024-03-01 00:00:00", 10, 12 * 3600);
    // Every row has the same length here (a two-digit and a one-digit field for i below 10), so
    // every piece has this size.
    const int64_t piece_bytes = static_cast<int64_t>((kHeader + Lines(Slice(rows, 0, 2))).size());
    struct RoomFor {
        // Sets the test room for pieces while in scope; the destructor runs during unwinding from
        // a throw, before the catch, so -1 is set back either way.
        explicit RoomFor(int64_t bytes) { SetPieceRoomForTests(bytes); }
        ~RoomFor() { SetPieceRoomForTests(-1); }
    };
    for (const NamedTuning& t : Tunings()) {
        for (const char mode : {'r', 'd'}) {
            SCOPED_TRACE(std::string(t.name) + " " + mode);
            ScratchDir dir;
            const std::string input = dir / "data.csv";
            WriteBytes(input, kHeader + Lines(rows));
            const std::string out = dir / "out";
            fs::create_directory(out);
            SplitJob job = PrepareJob(input, out);
            job.tuning = t.tuning;
            try {
                // The floor of two and a half pieces: pieces 1 and 2 fit, and piece 3 runs out
                // halfway.
                const RoomFor room(piece_bytes * 5 / 2);
                mode == 'r' ? line_split(job, 2) : date_split(job, 1);
                ADD_FAILURE() << "no failure";
            } catch (const SplitError& e) {
                EXPECT_FALSE(e.access_refused());
                const std::string what = e.what();
                EXPECT_NE(what.find(std::strerror(ENOSPC)), std::string::npos) << what;
                EXPECT_NE(what.find("data_split3.csv"), std::string::npos) << what;
                EXPECT_NE(what.find("pieces written: 2"), std::string::npos) << what;
            }
            // The half-written third piece does not remain; only the two finished pieces are
            // listed.
            EXPECT_EQ(Names(out), (std::vector<std::string>{"data_split1.csv", "data_split2.csv"}));
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(ReadBytes(out + "/data_split" + std::to_string(k + 1) + ".csv"),
                          kHeader + Lines(Slice(rows, 2 * k, 2)));
            }
        }
    }
}

// The long line has row.size() + (bound − 2 − row.size() + extra) + 2 = bound + extra bytes with
// its CR LF. The 3 MiB read size doubles to 6, 12 and 24 MiB, passing the bound without meeting
// it.
TEST(SplitterFailures, ALineLongerThanTheBoundIsRefusedWhateverTheReadSize) {
    // The bound is the viewer's: a line of 16 MiB, its line end included, is split; one byte
    // more refuses the file before any piece is written, also when the read buffer doubles
    // past the bound from a size that is no power of two.
    const std::string head = kHeader + Lines(Rows("2024-03-01 00:00:00", 2));
    const std::string row = "2024-03-01 00:02:00,1,2,";
    const std::string tail = Lines(Rows("2024-03-02 00:03:00", 2));
    Tuning odd;
    odd.read_bytes = 3u << 20;
    for (const Tuning& tuning : {Tuning{}, odd}) {
        for (const char mode : {'r', 'd'}) {
            for (const size_t extra : {size_t{0}, size_t{1}}) {
                SCOPED_TRACE(std::to_string(tuning.read_bytes) + " " + mode + " +" +
                             std::to_string(extra));
                const std::string line =
                    row + std::string(tv::kLongestCsvLine - 2 - row.size() + extra, '9') + "\r\n";
                const Outcome got = RunSplit(head + line + tail, mode, mode == 'r' ? 2 : 1, tuning);
                EXPECT_EQ(got.error.has_value(), extra == 1);
                if (extra == 0) {
                    // At N 2 the five rows give three pieces; by days, the three 03-01 rows and
                    // the two 03-02 rows give two.
                    EXPECT_EQ(got.pieces.size(), mode == 'r' ? 3u : 2u);
                } else {
                    EXPECT_TRUE(got.files.empty());
                }
            }
        }
    }
}

// Piece 2's name is a link to the input; the split must fail rather than write through it.
TEST(SplitterFailures, APieceNeverOverwritesTheInput) {
    ScratchDir dir;
    const std::string input = dir / "data.csv";
    const std::string bytes = kHeader + Lines(Rows("2024-03-01 00:00:00", 5));
    WriteBytes(input, bytes);
    fs::create_symlink(input, dir / "data_split2.csv");
    EXPECT_THROW(line_split(PrepareJob(input, dir.path()), 2), SplitError);
    EXPECT_EQ(ReadBytes(input), bytes);
}

// A 5000-byte leftover is longer than the new piece, so equal bytes show it was truncated rather
// than overwritten in place.
TEST(SplitterPieces, ExistingPiecesAreReplaced) {
    ScratchDir dir;
    const std::string input = dir / "data.csv";
    const auto rows = Rows("2024-03-01 00:00:00", 3);
    WriteBytes(input, kHeader + Lines(rows));
    WriteBytes(dir / "data_split1.csv", std::string(5000, 'x'));
    line_split(PrepareJob(input, dir.path()), 2);
    EXPECT_EQ(ReadBytes(dir / "data_split1.csv"), kHeader + Lines(Slice(rows, 0, 2)));
}

// The stem is the name less its last four characters, whatever they are, plus '_splitN.csv'.
// Characters, not bytes, are counted: a three-character Hangul name leaves an empty stem, and so
// does 'ab', shorter than four.
TEST(SplitterPieces, PieceNamesDropTheLastFourCharacters) {
    const std::string input = kHeader + Lines(Rows("2024-03-01 00:00:00", 3));
    const std::vector<std::pair<std::string, std::string>> names = {
        {"DATA.CSV", "DATA_split1.csv"}, {"ab", "_split1.csv"},
        {"log.txt", "log_split1.csv"},   {"온도기록.csv", "온도기록_split1.csv"},
        {"온도기", "_split1.csv"},
    };
    for (const auto& [name, first] : names) {
        const Outcome got = RunSplit(input, 'r', 2, Tuning{}, name);
        EXPECT_TRUE(got.files.count(first)) << name;
    }
}

}  // namespace
}  // namespace ostrand::test
