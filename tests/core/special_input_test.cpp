// Input that is no data file at all: paths that name no regular file, and record counts no
// set can hold.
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
#include "special_files.h"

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
