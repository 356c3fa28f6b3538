// Input that is no data file at all: paths that name no regular file, record counts no set
// can hold, files that shrink while they are read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "../../tools/sampleformat.h"
#include "binaryfile.h"
#include "csvdecode.h"
#include "datreader.h"
#include "error.h"
#include "logreader.h"
#include "special_files.h"
#include "test_files.h"

using namespace tv;

TEST(SpecialInput, ReadersRefuseWhatIsNotARegularFileWithoutWaiting) {
    QTemporaryDir dir;
    const test::FifoRelease fifo(dir.filePath("fifo.csv").toStdString());
    const QString zero = dir.filePath("zero.LOG");  // reads would never end
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);
    const QString folder = dir.filePath("folder.DAT");
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString& path : {QString::fromStdString(fifo.path()), zero, folder}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(CountCsvFile(path), RuntimeError);
        CsvParseOut out;
        out.time.Redim(1);
        out.slot[0].Redim(1);
        EXPECT_THROW(ParseCsvFile(path, 0, 1, 1, out), RuntimeError);
        EXPECT_THROW(ByteSource::File(path), RuntimeError);  // LOG, DAT and export sources
    }
    EXPECT_FALSE(fifo.Fired());
    EXPECT_TRUE(fifo.Intact());
}

TEST(SpecialInput, DatRecordCountsPastThirtyTwoBitsOverflow) {
    // Sparse files: only the header is stored. 2^31 records is the first count past the
    // 32-bit range; 2^32 + 10 would come out as 10.
    QTemporaryDir dir;
    tvsamples::DatSetup s;
    s.model = "QUL210";
    const std::string header = tvsamples::DatHeader(s);
    for (const int64_t records : {int64_t{1} << 31, (int64_t{1} << 32) + 10}) {
        SCOPED_TRACE(records);
        const QString path = dir.filePath("big.DAT");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(header.data(), static_cast<qint64>(header.size()));
        ASSERT_TRUE(f.resize(static_cast<qint64>(header.size()) + 32 * records));
        f.close();
        const DatLoad load = DecodeDat(ByteSource::File(path));
        EXPECT_EQ(load.error, "Overflow");
        EXPECT_EQ(load.count, 0);
        EXPECT_FALSE(load.Time.Sized());
    }
}

TEST(SpecialInput, AFileShortenedWhileItIsReadEndsWhereItNowEnds) {
    QTemporaryDir dir;
    auto cut = [](const QString& path, qint64 size) { ASSERT_TRUE(QFile::resize(path, size)); };

    // LOG: the size was taken at the open; the records past the new end are not there.
    std::string log = tvsamples::LogHeader("QUL4100", "CH1");
    const double values[3] = {1, 2, 3};
    for (int r = 0; r < 50; ++r) tvsamples::AppendLogRecord(log, 60 * r, values, 3);
    const QString logPath = dir.filePath("20240305100000.LOG");
    test::WriteFile(logPath, QByteArray::fromStdString(log));
    const ByteSource source = ByteSource::File(logPath);
    cut(logPath, 80 + 28 * 20);
    const BinaryLoad load = DecodeLog(source, "QUL4100", true, 0);
    EXPECT_EQ(load.count, 50);
    EXPECT_EQ(load.stored, 20);
    EXPECT_EQ(load.error, "Input past end of file");

    // CSV: counted whole, parsed after it lost its second half.
    std::string csv = "; QUL4100\r\n; CH1\r\n";
    for (int r = 0; r < 40; ++r) csv += "2024-03-05 10:00:" + std::to_string(10 + r) + ",1,2,3\r\n";
    const QString csvPath = test::WriteFile(dir.filePath("a.csv"), QByteArray::fromStdString(csv));
    const CsvCount count = CountCsvFile(csvPath);
    ASSERT_EQ(count.records, 40);
    size_t end = 0;  // after the 20th record
    for (int lf = 0; lf < 22; ++lf) end = csv.find('\n', end) + 1;
    cut(csvPath, static_cast<qint64>(end));
    CsvParseOut out;
    out.time.Redim(40);
    for (int j = 0; j < 3; ++j) out.slot[static_cast<size_t>(j)].Redim(40);
    const CsvParse parse = ParseCsvFile(csvPath, CsvStartTime(count.firstRecord), 40, 3, out);
    EXPECT_EQ(parse.stored, 20);
}
