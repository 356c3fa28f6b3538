// Input that is no data file at all: paths that name no regular file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "binaryfile.h"
#include "csvdecode.h"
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
