#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "csvdecode.h"
#include "csvreader.h"
#include "fake_graph_window.h"
#include "modDefine.h"

namespace tv {
namespace {

TEST(CsvLines, ShapesOfLines) {
    struct Case {
        const char* line;
        CsvLineKind kind;
    } cases[] = {
        {"; QUL4500", CsvLineKind::Header},
        {";2024-03-05 14:07:09,1,2,3", CsvLineKind::Header},
        {"", CsvLineKind::Blank},
        {"     ", CsvLineKind::Blank},
        {"2024-03-05 14:07:09,25.3,25.0,40", CsvLineKind::Record},
        {"  2024-03-05 14:07:09  , 25.3", CsvLineKind::Record},
        {"2024-03-05 14:07:09", CsvLineKind::Record},        // no value field: a record
        {"TIME,PV,SP,MV", CsvLineKind::Other},               // title line
        {"2024-03-05 14:07:0,1,2,3", CsvLineKind::Other},    // 18 characters
        {"2024-03-05 14:07:090,1,2,3", CsvLineKind::Other},  // 20 characters
        {"\t2024-03-05 14:07:09,1", CsvLineKind::Other},     // a tab is no blank
        {"2024-02-30 25:61:61,1", CsvLineKind::Record},      // length alone decides
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyCsvLine(c.line), c.kind) << c.line;
}

TEST(CsvLines, TimeFields) {
    DateTime t = 0;
    ASSERT_TRUE(ParseCsvTime("2024-03-05 14:07:09", t));
    EXPECT_EQ(t, MakeDateTime(2024, 3, 5, 14, 7, 9));
    ASSERT_TRUE(ParseCsvTime("2024/02/29 00:00:00", t));
    EXPECT_EQ(t, MakeDateTime(2024, 2, 29, 0, 0, 0));
    for (const char* bad : {"2023-02-29 00:00:00", "2024-13-01 00:00:00", "2024-00-10 00:00:00",
                            "2024-01-01 24:00:00", "2024-01-01 10:60:00", "2024-01-01 10:00:60",
                            "2024-01-0a 10:00:00", "0099-01-01 10:00:00", "2024-01/01 10:00:00",
                            "abcdefghijklmnopqrs"})
        EXPECT_FALSE(ParseCsvTime(bad, t)) << bad;
}

TEST(CsvLines, StartTimeByPosition) {
    EXPECT_EQ(CsvStartTime("2024-03-05 14:07:09,1,2,3"), MakeDateTime(2024, 3, 5, 14, 7, 9));
    // Month 13 and day 0 roll over as the platform's date building does.
    EXPECT_EQ(CsvStartTime("2024-13-00 00:00:00,1"), MakeDateTime(2024, 12, 31, 0, 0, 0));
    // Positions count from the line's first character, blanks included.
    EXPECT_EQ(CsvStartTime(" 2024-03-05 14:07:09,1"), MakeDateTime(201, 11, 30, 1, 0, 0));
    EXPECT_THROW(CsvStartTime("0000-00-00 00:00:00,1"), RuntimeError);
}

// A set with its graph window and a temporary folder for the files.
class CsvLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetSharedState();
        frmObject(1) = &window;
        frmNo = 1;
        Lang.GraphText(26) = "Reading";
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { ResetSharedState(); }

    QString Write(const std::string& name, const std::string& bytes) {
        const QString path = dir.filePath(QString::fromStdString(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    void Open(const QString& model, bool all, const char* channel) {
        ModelName(1) = model;
        AllChannels(1) = all;
        window.Label3(5)->SetCaption(channel);
    }
    void Load(const QString& path) { FuncReadCsvFile(window.Graph(), path); }
    std::string Text(int slot, int64_t i) {
        return std::string(SlotColumn(DataRec(1), slot).Text(i));
    }

    test::FakeGraphWindow window{1};
    QTemporaryDir dir;
};

const char* kHead = "; QUL4500\r\n;\r\n";

// The run summaries a load leaves for the graph are those of the column's plotted numbers.
void ExpectRunsOfValues(const TextColumn& column, int64_t n) {
    const MinMax* runs = column.Runs(n);
    ASSERT_NE(runs, nullptr);
    constexpr int64_t F = MinMaxPyramid::kFan;
    for (int64_t r = 0; r < (n + F - 1) / F; ++r) {
        const MinMax want =
            MinMaxOf(column.Values() + r * F, static_cast<size_t>(std::min(F, n - r * F)));
        ASSERT_EQ(runs[r].min, want.min) << r;
        ASSERT_EQ(runs[r].max, want.max) << r;
    }
    EXPECT_EQ(column.Runs(n - 1), n % F == 1 ? runs : nullptr);  // a run would reach past it
}

TEST_F(CsvLoad, SkipsHeadersBlanksAndOtherLinesAndKeepsTexts) {
    Open("QUL4500", true, "0");
    const std::string file = std::string(kHead) +
                             "TIME,PV,SP,MV\r\n"
                             "2024-03-05 10:00:00, 25.3,25.0,40,1,2,3,4,5,6,extra\r\n"
                             "\r\n"
                             "   \r\n"
                             "; a comment\r\n"
                             "2024-03-05 10:00:0,9,9,9,9,9,9,9,9,9\r\n"
                             "2024-03-05 10:00:011,9,9,9,9,9,9,9,9,9\r\n"
                             "2024-03-05 10:00:01,abc,,x,4,5,6,7,8,9\r\n"
                             "2024-03-05 09:59:59,1,2,3,4,5,6,7,8,9";  // no line end
    Load(Write("a.csv", file));
    ASSERT_EQ(RecCount(1), 3);
    EXPECT_EQ(TimeFirst(1), MakeDateTime(2024, 3, 5, 10, 0, 0));
    EXPECT_EQ(TimeLast(1), MakeDateTime(2024, 3, 5, 9, 59, 59));  // file order, not latest
    EXPECT_EQ(Text(1, 1), " 25.3");
    EXPECT_EQ(Text(9, 1), "6");  // fields beyond the nine values are ignored
    EXPECT_EQ(Text(1, 2), "abc");
    EXPECT_EQ(Text(2, 2), "");
    CWGraph& g = window.Graph();
    EXPECT_EQ(g.Axes(1).Minimum(), TimeLast(1));  // the axis runs from the earlier time
    EXPECT_EQ(g.Axes(1).Maximum(), TimeFirst(1));
    EXPECT_EQ(window.CWSlide7->Axis().Minimum(), TimeFirst(1));
    EXPECT_EQ(window.CWSlide7->Axis().Maximum(), TimeLast(1));
    EXPECT_EQ(g.ChartLength(), 3);
    EXPECT_EQ(window.pointers, (std::vector<int>{11, 0}));
    EXPECT_FALSE(window.BusyShown());
    EXPECT_EQ(window.Label6->Caption(), "Reading" + QString(35, '.'));
}

TEST_F(CsvLoad, TextsAroundSixteenBytesKeepTheirOwnBytes) {
    // Texts of every length about the size that is copied as one block, neighbours of
    // other lengths, and the file's last text ending at the end of the file.
    Open("QUL4500", true, "0");
    std::string file = kHead;
    std::vector<std::vector<std::string>> texts;
    for (int i = 0; i < 40; ++i) {
        std::vector<std::string> row;
        for (int j = 0; j < 9; ++j) {
            const int len = 1 + (i + 3 * j) % 20;  // 1..20 bytes
            std::string t = std::to_string(i * 9 + j);
            t = (t + "." + std::string(static_cast<size_t>(len), char('0' + j))).substr(0, len);
            row.push_back(t);
        }
        char time[32];
        snprintf(time, sizeof time, "2024-03-05 10:%02d:%02d", i / 60, i % 60);
        file += time;
        for (const std::string& t : row) file += "," + t;
        if (i < 39) file += "\r\n";  // the last line has no line end
        texts.push_back(row);
    }
    Load(Write("a.csv", file));
    ASSERT_EQ(RecCount(1), 40);
    for (int i = 1; i <= 40; ++i)
        for (int j = 1; j <= 9; ++j)
            ASSERT_EQ(Text(j, i), texts[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)])
                << i << " " << j;
}

TEST_F(CsvLoad, PlottedNumbersAreThoseOfTheGeneralReading) {
    // Short plain decimals are read on a way of their own; these shapes, and those it leaves
    // to the general reading, must plot the very same float (the sign of a zero too). Each
    // shape stands in every column and beside several others, so different bytes follow it.
    const std::vector<std::string> shapes = {
        // blanks, a sign, up to 8 digits and a dot: the short way
        "0", "-0", "0.0", "-0.0", "-0.5", ".5", "-.5", "5.", "-5.", "7", "42", "23.9", "-10.1",
        "  23.9", " -20.0", "   0.0", "1234567", "-1234567", "12345678", "16777217", "99999999",
        "1.234567", "0.0000001", "123.4567", " 1",
        // longer, or of other shapes: the general reading
        "1.2345678", "123456789", "-12345.67", "+1", "1 ", "1e5", "-1e-3", "--1", "-+1", "1.2.3",
        "", "-", ".", " ", "-.", "1-", "- 1", "x", "1x", "\t1", "0x10", "nan", "inf",
        "1234567890123456", "12345678901234567", "0.00000000000001", "-1.00000000000001"};
    const size_t n = shapes.size();
    const size_t strides[] = {1, 3, 7, 11};
    Open("QUL4500", true, "0");
    std::string file = kHead;
    std::vector<std::vector<std::string>> texts;
    for (size_t stride : strides) {
        for (size_t i = 0; i < n; ++i) {
            std::vector<std::string> row;
            for (size_t j = 0; j < 9; ++j) row.push_back(shapes[(i + stride * j) % n]);
            const size_t k = texts.size();
            char time[48];
            snprintf(time, sizeof time, "2024-03-05 10:%02zu:%02zu", k / 60, k % 60);
            file += time;
            for (const std::string& t : row) file += "," + t;
            file += "\r\n";
            texts.push_back(row);
        }
    }
    Load(Write("n.csv", file));
    ASSERT_EQ(RecCount(1), static_cast<int64_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        for (int j = 1; j <= 9; ++j) {
            const std::string& text = texts[i][static_cast<size_t>(j - 1)];
            const int64_t record = static_cast<int64_t>(i) + 1;
            ASSERT_EQ(Text(j, record), text);
            const float got = SlotColumn(DataRec(1), j).Value(record);
            const float want = PlotValueOf(text);
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << "'" << text << "' " << got;
            else
                EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want))
                    << "'" << text << "' " << got << " " << want;
        }
    }
}

TEST_F(CsvLoad, PlotsByModel) {
    struct Case {
        const char* model;
        bool all;
        const char* channel;
        int plots;
        int axisOfPlot4;
    } cases[] = {
        {"QUL4500", true, "0", 9, 3},
        {"QUL4500", false, "2", 3, 2},
        {"QUL230", false, "0", 6, 2},
        {"QUL4400", false, "0", 9, 3},
        {"QUL4200", false, "0", 3, 2},
        // All channels by the empty tag, whatever digit the tag line ends in.
        {"QUL4500", true, "5", 9, 3},
    };
    const std::string file = std::string(kHead) +
                             "2024-03-05 10:00:00,1,2,3,4,5,6,7,8,9\r\n"
                             "2024-03-05 10:00:01,1,2,3,4,5,6,7,8,9\r\n";
    const QString path = Write("m.csv", file);
    for (const Case& c : cases) {
        test::FakeGraphWindow w(1);
        frmObject(1) = &w;
        ModelName(1) = c.model;
        AllChannels(1) = c.all;
        w.Label3(5)->SetCaption(c.channel);
        FuncReadCsvFile(w.Graph(), path);
        ASSERT_EQ(RecCount(1), 2) << c.model;
        for (int p = 1; p <= 9; ++p)
            EXPECT_EQ(w.Graph().Plots(p).PointCount(), p <= c.plots ? 2 : 0) << c.model << p;
        EXPECT_EQ(w.Graph().Plots(4).YAxis(), c.axisOfPlot4) << c.model;
        EXPECT_EQ(w.Graph().Plots(5).YAxis(), c.axisOfPlot4) << c.model;
    }
    frmObject(1) = &window;
}

TEST_F(CsvLoad, BadRecordEndsTheParseWithTheRecordsBefore) {
    const std::string good = std::string(kHead) +
                             "2024-03-05 10:00:00,1,2,3\r\n"
                             "2024-03-05 10:00:05,4,5,6\r\n";
    struct Case {
        const char* name;
        const char* third;
    } cases[] = {
        {"too few fields", "2024-03-05 10:00:10,7,8\r\n"},
        {"too few fields before a short line of commas", "2024-03-05 10:00:10,7,8\r\n;,,,\r\n"},
        {"not a date", "2024-02-30 10:00:10,7,8,9\r\n"},
        // The day of the records before, so only the time of day is read afresh.
        {"hour 24", "2024-03-05 24:00:10,7,8,9\r\n"},
        {"minute 60", "2024-03-05 10:60:10,7,8,9\r\n"},
        {"second 60", "2024-03-05 10:00:60,7,8,9\r\n"},
        {"a letter for a digit", "2024-03-05 10:0a:10,7,8,9\r\n"},
        {"a dash for a colon", "2024-03-05 10-00:10,7,8,9\r\n"},
        {"a digit for a colon", "2024-03-05 10:00210,7,8,9\r\n"},
        {"no blank before the time", "2024-03-05T10:00:10,7,8,9\r\n"},
        {"past 32-bit seconds", "2094-03-05 10:00:10,7,8,9\r\n"},
        {"no value at all", "2024-03-05 10:00:10\r\n"},
    };
    for (const Case& c : cases) {
        Open("QUL4200", false, "0");
        window.pointers.clear();
        Load(Write("bad.csv", good + c.third + "2024-03-05 10:00:15,1,1,1\r\n"));
        EXPECT_EQ(RecCount(1), 2) << c.name;
        EXPECT_EQ(TimeLast(1), MakeDateTime(2024, 3, 5, 10, 0, 5)) << c.name;
        EXPECT_EQ(window.Graph().Axes(1).Maximum(), TimeLast(1)) << c.name;
        EXPECT_EQ(window.Graph().Plots(1).PointCount(), 2) << c.name;
        EXPECT_EQ(Text(3, 2), "6") << c.name;
        EXPECT_EQ(window.pointers, (std::vector<int>{11, 0})) << c.name;
        EXPECT_FALSE(window.BusyShown()) << c.name;
    }
}

TEST_F(CsvLoad, OneRecordGivesOneTime) {
    Open("QUL4200", false, "0");
    Load(Write("one.csv", std::string(kHead) + "2024-03-05 10:00:00,1,2,3\r\n"));
    EXPECT_EQ(RecCount(1), 1);
    EXPECT_EQ(TimeFirst(1), TimeLast(1));
    EXPECT_EQ(window.Graph().Axes(1).Minimum(), window.Graph().Axes(1).Maximum());
}

TEST_F(CsvLoad, FilesWithoutRecordsLeaveTheEarlierLoad) {
    Open("QUL4200", false, "0");
    Load(Write("ok.csv", std::string(kHead) + "2024-03-05 10:00:00,1,2,3\r\n"
                                              "2024-03-05 10:00:05,4,5,6\r\n"));
    ASSERT_EQ(RecCount(1), 2);
    std::string garbage(200000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919) % 256);
    const std::vector<std::pair<const char*, QString>> files = {
        {"empty", Write("empty.csv", "")},
        {"headers only", Write("h.csv", std::string(kHead) + "TIME,PV,SP,MV\r\n\r\n")},
        {"binary", Write("bin.csv", garbage)},
        {"one long line", Write("long.csv", std::string(3 << 20, 'x') + "\r\n")},
        {"missing", dir.filePath("none.csv")},
    };
    for (const auto& [name, path] : files) {
        Load(path);
        EXPECT_EQ(RecCount(1), 0) << name;
        EXPECT_EQ(DataRec(1).Time.UBound(), 2) << name;
        EXPECT_EQ(Text(1, 2), "4") << name;
        EXPECT_EQ(TimeLast(1), MakeDateTime(2024, 3, 5, 10, 0, 5)) << name;
        EXPECT_EQ(window.Graph().Plots(1).PointCount(), 2) << name;
    }
}

TEST_F(CsvLoad, LongLinesBetweenRecords) {
    Open("QUL4200", false, "0");
    std::string file = std::string(kHead) + "2024-03-05 10:00:00,1,2,3\r\n";
    file += std::string(700000, 'x') + "\r\n2024-03-05 10:00:01,4,5,6\r\n";
    file += "2024-03-05 10:00:02,7,8," + std::string(1500000, '9') + "\r\n";
    file += std::string(300000, 'y') + "\r\n2024-03-05 10:00:03,a,b,c";
    Load(Write("long.csv", file));
    ASSERT_EQ(RecCount(1), 4);
    EXPECT_EQ(Text(1, 2), "4");
    EXPECT_EQ(Text(3, 3).size(), 1500000u);
    EXPECT_EQ(Text(3, 4), "c");
    EXPECT_EQ(TimeLast(1), MakeDateTime(2024, 3, 5, 10, 0, 3));
}

TEST_F(CsvLoad, LinesOfSomeKilobytesAcrossTheReadRangesStayWhole) {
    // Records whose last text is a few kilobytes long: the ends of such lines lie past the
    // range their line begins in, found in steps of their own.
    for (const size_t length : {3000u, 4100u, 9000u, 17000u, 70000u}) {
        Open("QUL4200", false, "0");
        std::string file = kHead;
        const int records = static_cast<int>(400000 / length) + 3;  // several ranges
        for (int i = 0; i < records; ++i) {
            char time[32];
            snprintf(time, sizeof time, "2024-03-05 10:%02d:%02d", i / 60 % 60, i % 60);
            file += std::string(time) + "," + std::to_string(i) + ",5," +
                    std::string(length + static_cast<size_t>(i % 7), char('a' + i % 26)) + "\r\n";
        }
        Load(Write("k.csv", file));
        ASSERT_EQ(RecCount(1), records) << length;
        for (int i = 0; i < records; ++i) {
            ASSERT_EQ(Text(1, i + 1), std::to_string(i)) << length << " " << i;
            ASSERT_EQ(Text(3, i + 1),
                      std::string(length + static_cast<size_t>(i % 7), char('a' + i % 26)))
                << length << " " << i;
        }
        ResetSharedState();
        frmObject(1) = &window;
        frmNo = 1;
    }
}

TEST_F(CsvLoad, ALineTooLongToBeDataIsPassedOverAndTheLoadGoesOn) {
    // Lines up to the limit are read whole; one longer is no record, however it begins: it
    // is not read whole (the memory of a load does not grow with it), and the count and the
    // parse both pass over it and go on, wherever it stands.
    const std::string first = "2024-03-05 10:00:00,1,2,3\r\n";
    const std::string second = "2024-03-05 10:00:05,4,5,6\r\n";
    const std::string last = "2024-03-05 10:00:15,1,1,1\r\n";
    const std::string record = "2024-03-05 10:00:10,7,8,";
    const size_t limit = kLongestCsvLine - 2;  // the line end counts
    const std::string atLimit = record + std::string(limit - record.size(), '9') + "\r\n";
    const std::string pastLimit = record + std::string(limit + 1 - record.size(), '9') + "\r\n";
    const std::string nuls = std::string(limit + 100, '\0');  // no line end: the file ends
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> firstValues;  // value 1 of every record
    } cases[] = {
        {"record at the limit", first + second + atLimit + last, {"1", "4", "7", "1"}},
        {"record past the limit", first + second + pastLimit + last, {"1", "4", "1"}},
        {"no record past the limit",
         first + second + std::string(limit + 1, 'x') + "\r\n" + last,
         {"1", "4", "1"}},
        {"past the limit first", pastLimit + first + second + last, {"1", "4", "1"}},
        {"two past the limit", first + pastLimit + second + pastLimit + last, {"1", "4", "1"}},
        {"NUL bytes at the end", first + second + last + nuls, {"1", "4", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open("QUL4200", false, "0");
        Load(Write("long.csv", kHead + c.body));
        const int n = static_cast<int>(c.firstValues.size());
        ASSERT_EQ(RecCount(1), n);
        for (int i = 1; i <= n; ++i) EXPECT_EQ(Text(1, i), c.firstValues[i - 1]) << i;
        EXPECT_EQ(TimeFirst(1), MakeDateTime(2024, 3, 5, 10, 0, 0));
        EXPECT_EQ(TimeLast(1), MakeDateTime(2024, 3, 5, 10, 0, 15));
        EXPECT_EQ(window.Graph().Plots(1).PointCount(), n);
        EXPECT_FALSE(window.BusyShown());
        if (n == 4) {
            EXPECT_EQ(Text(3, 3).size(), limit - record.size());
        }
    }
}

// The peak of the process's resident memory since the last reset, in bytes; 0 where the
// system cannot tell.
int64_t PeakResidentBytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ')[0].toLongLong() * 1024;
    return 0;
}
bool ResetPeakResident() {
    QFile refs("/proc/self/clear_refs");
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

TEST_F(CsvLoad, LinesJustUnderTheBoundCostAboutTheirOwnSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory counts as the process's own";
#endif
    // Records whose first value fills a line of 15 MiB: the columns keep about the file, and
    // what the reading holds beside them stays a few lines, not a few per line.
    Open("QUL4200", false, "0");
    const size_t lineBytes = size_t{15} << 20;
    const int lines = 12;
    const QString path = dir.filePath("long.csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kHead);
        const std::string blanks(lineBytes - 27, ' ');  // the line is lineBytes long
        for (int i = 0; i < lines; ++i) {
            f.write(QByteArray("2024-03-05 10:00:") + QByteArray::number(10 + i) + ",");
            f.write(blanks.data(), static_cast<qint64>(blanks.size()));
            f.write("1,2,3\r\n");
        }
    }
    if (!ResetPeakResident() || PeakResidentBytes() == 0) GTEST_SKIP() << "no peak to read";
    const int64_t before = PeakResidentBytes();
    Load(path);
    const int64_t peak = PeakResidentBytes() - before;
    ASSERT_EQ(RecCount(1), lines);
    EXPECT_EQ(Text(1, lines).size(), lineBytes - 26);
    const double file = static_cast<double>(lineBytes) * lines;
    EXPECT_LT(static_cast<double>(peak), 1.5 * file) << peak / 1048576 << " MiB at the peak";
}

TEST_F(CsvLoad, FirstRecordBadStoresNothingAndKeepsTheTimes) {
    Open("QUL4200", false, "0");
    Load(Write("ok.csv", std::string(kHead) + "2024-03-05 10:00:00,1,2,3\r\n"));
    ASSERT_EQ(RecCount(1), 1);
    Load(Write("bad.csv", std::string(kHead) + "2024-03-05 10:00:00,1\r\n"));
    EXPECT_EQ(RecCount(1), 0);
    EXPECT_EQ(TimeFirst(1), MakeDateTime(2024, 3, 5, 10, 0, 0));
    // A first record line whose start time cannot be built claims no records either.
    Load(Write("zero.csv", std::string(kHead) + "0000-00-00 00:00:00,1,2,3\r\n"));
    EXPECT_EQ(RecCount(1), 0);
}

TEST_F(CsvLoad, SecondLoadCannotStartInsideTheFirst) {
    Open("QUL4200", false, "0");
    const QString other = Write("other.csv", std::string(kHead) + "2030-01-01 00:00:00,9,9,9\r\n");
    int nested = 0;
    // The busy text is written while the load runs; a load begun from there returns at once.
    QObject::connect(window.Label6, &VbLabel::Change, [&] {
        ++nested;
        FuncReadCsvFile(window.Graph(), other);
    });
    Load(Write("first.csv", std::string(kHead) + "2024-03-05 10:00:00,1,2,3\r\n"));
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(TimeFirst(1), MakeDateTime(2024, 3, 5, 10, 0, 0));
}

TEST_F(CsvLoad, ACountBegunAheadIsTakenUpOnlyForTheSameFileUnchanged) {
    // Record lines and a comment of the same length, so that a file can change its count and
    // keep its size.
    const std::string record = "2024-03-05 10:00:00,1,2,3,4,5,6,7,8,9\r\n";
    const std::string comment = ";" + std::string(record.size() - 3, 'x') + "\r\n";
    auto file = [&](int records, int comments) {
        std::string f = kHead;
        for (int i = 0; i < records; ++i) f += record;
        for (int i = 0; i < comments; ++i) f += comment;
        return f;
    };
    enum class Change { None, Appended, SameSizeInPlace, ReplacedByRename, OtherFile };
    struct Case {
        Change change;
        int records;  // in the file the load reads
    } cases[] = {{Change::None, 3},
                 {Change::Appended, 5},
                 {Change::SameSizeInPlace, 4},
                 {Change::ReplacedByRename, 2},
                 {Change::OtherFile, 6}};
    for (const Case& c : cases) {
        Open("QUL4500", true, "0");
        const QString path = Write("a.csv", file(3, 1));
        QString load = path;
        {
            CsvReadAhead ahead(path);
            // The count ahead has read the file as it was.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            switch (c.change) {
                case Change::None:
                    break;
                case Change::Appended:
                    Write("a.csv", file(5, 1));
                    break;
                case Change::SameSizeInPlace:
                    Write("a.csv", file(4, 0));
                    break;
                case Change::ReplacedByRename: {
                    const QString other = Write("b.csv", file(2, 2));
                    ASSERT_TRUE(QFile::remove(path));
                    ASSERT_TRUE(QFile::rename(other, path));
                    break;
                }
                case Change::OtherFile:
                    load = Write("c.csv", file(6, 0));
                    break;
            }
            Load(load);
        }
        EXPECT_EQ(RecCount(1), c.records) << static_cast<int>(c.change);
        ResetSharedState();
        frmObject(1) = &window;
        frmNo = 1;
    }
}

TEST_F(CsvLoad, AReaderThatReplacesTheSetMeanwhileKeepsIt) {
    Open("QUL4200", false, "0");
    // Window events during the load let another reader size the set's columns anew.
    bool once = true;
    QObject::connect(window.Label6, &VbLabel::Change, [&] {
        if (!once) return;
        once = false;
        DataRec(1).Time.Redim(5);
        RecCount(1) = 5;
    });
    Load(Write("first.csv", std::string(kHead) + "2024-03-05 10:00:00,1,2,3\r\n"));
    EXPECT_EQ(RecCount(1), 5);
    EXPECT_EQ(TimeFirst(1), 0);
    EXPECT_EQ(window.Graph().Plots(1).PointCount(), 0);
    EXPECT_FALSE(window.BusyShown());
}

TEST_F(CsvLoad, LargeFileAcrossBlocksMatchesALineByLineReading) {
    Open("QUL4300", false, "0");
    std::string file = kHead;
    std::vector<std::string> pv, mv2;
    const DateTime t0 = MakeDateTime(2024, 1, 1, 0, 0, 0);
    const int n = 400000;  // some 26 MB: several read blocks and parts
    for (int i = 0; i < n; ++i) {
        const CivilTime c = ToCivil(t0 + i);
        char line[160];
        pv.push_back(std::to_string(i % 1000) + "." + std::to_string(i % 7));
        mv2.push_back(i % 97 == 0 ? " " : std::to_string(i));
        snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d,%s,2.5,3,4,5,%s\r\n", c.year,
                 c.month, c.day, c.hour, c.minute, c.second, pv.back().c_str(), mv2.back().c_str());
        file += line;
        if (i % 50000 == 0) file += "; marker\r\n\r\n";
    }
    Load(Write("big.csv", file));
    ASSERT_EQ(RecCount(1), n);
    EXPECT_EQ(TimeLast(1), t0 + n - 1);
    for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(DataRec(1).Time(i), t0 + i - 1) << i;
        ASSERT_EQ(Text(1, i), pv[static_cast<size_t>(i - 1)]) << i;
        ASSERT_EQ(Text(6, i), mv2[static_cast<size_t>(i - 1)]) << i;
    }
    EXPECT_EQ(window.Graph().Plots(6).PointCount(), n);
    ExpectRunsOfValues(SlotColumn(DataRec(1), 1), n);
    // A bad record deep in the file, with many blocks on their way around it.
    const size_t cut = file.find("\r\n", file.size() * 3 / 4) + 2;
    const size_t end = file.find("\r\n", cut);
    std::string bad = file;
    bad.replace(cut, end - cut, "2024-01-01 00:00:00,1");
    Load(Write("bigbad.csv", bad));
    const std::string head = file.substr(0, cut);
    int64_t records = 0;
    for (size_t p = head.find("\n2024"); p != std::string::npos; p = head.find("\n2024", p + 1))
        ++records;
    EXPECT_EQ(RecCount(1), records);
    EXPECT_EQ(TimeLast(1), t0 + records - 1);
    EXPECT_EQ(Text(6, records), mv2[static_cast<size_t>(records - 1)]);
    // The records after it stay empty, their times too.
    EXPECT_EQ(Text(6, records + 1), "");
    EXPECT_EQ(DataRec(1).Time(records + 1), 0);
    EXPECT_EQ(DataRec(1).Time(n), 0);
    ExpectRunsOfValues(SlotColumn(DataRec(1), 1), records);
}

TEST_F(CsvLoad, TextsLongerThanTheCountSampledGrowTheColumnsMidway) {
    // The count sizes the texts from every eighth record; here those are the short ones.
    Open("QUL4100", false, "0");
    std::string file = kHead;
    std::vector<std::string> pv;
    const DateTime t0 = MakeDateTime(2024, 1, 1, 0, 0, 0);
    const int n = 300000;
    for (int i = 0; i < n; ++i) {
        const CivilTime c = ToCivil(t0 + i);
        pv.push_back(i % 8 == 0 ? "1" : std::string(40, 'a' + i % 26) + std::to_string(i));
        char line[200];
        snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d,%s,2,3\r\n", c.year, c.month,
                 c.day, c.hour, c.minute, c.second, pv.back().c_str());
        file += line;
    }
    Load(Write("long.csv", file));
    ASSERT_EQ(RecCount(1), n);
    for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(Text(1, i), pv[static_cast<size_t>(i - 1)]) << i;
        ASSERT_EQ(Text(3, i), "3") << i;
    }
    // Growing takes what the estimate asks for, not twice the storage.
    const auto pvStore = DataRec(1).PV1.Store();
    EXPECT_LE(static_cast<double>(pvStore->buffer.capacity()),
              1.1 * static_cast<double>(pvStore->buffer.size()));
}

}  // namespace
}  // namespace tv
