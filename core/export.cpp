#include "export.h"

#include <sys/stat.h>

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "binaryfile.h"
#include "codepage.h"
#include "datetext.h"
#include "fileaccess.h"
#include "log.h"
#include "logreader.h"
#include "modDefine.h"
#include "modeltable.h"
#include "numtext.h"

namespace tv {
namespace {

const char* const kPlaceTag = "in Project1.modFunc_Quv.FuncWriteExcelFile ";
constexpr int64_t kWindowRecords = 1 << 18;  // records formatted before they are written

void Line(const ExportSink& sink, const QString& text) {
    const QByteArray bytes = ToSystemBytes(text) + "\r\n";
    sink(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// Formats records [0, count) window by window, chunks in parallel, and hands the text to the
// sink in record order. format(writer, first, last, out) writes records [first, last) and
// returns false when it stopped at one it cannot write; the records before it are written.
template <class Format>
bool WriteRecords(int64_t count, const ExportSink& sink, Format format) {
    const QLocale locale = QLocale::system();
    const QString timePattern = LongTimePattern();
    std::vector<std::string> texts;  // kept from window to window: fresh memory is dear
    for (int64_t from = 0; from < count; from += kWindowRecords) {
        const int64_t n = std::min(kWindowRecords, count - from);
        const int chunks = ChunkCount(n);
        texts.resize(static_cast<size_t>(chunks));
        std::vector<char> stopped(static_cast<size_t>(chunks), 0);
        ParallelChunks(n, [&](int chunk, int64_t first, int64_t last) {
            GeneralDateWriter writer(locale, timePattern);
            std::string& out = texts[static_cast<size_t>(chunk)];
            out.clear();
            stopped[static_cast<size_t>(chunk)] = !format(writer, from + first, from + last, out);
        });
        for (int c = 0; c < chunks; ++c) {
            sink(texts[static_cast<size_t>(c)]);
            if (stopped[static_cast<size_t>(c)]) return false;
        }
    }
    return true;
}

// The export target: refused when it is the source file itself or no file at all (a device, a
// FIFO). The export goes to a temporary file beside it that takes the target's name only when
// complete, so a failed export leaves no partial file and an older one of that name as it was.
class TargetFile {
  public:
    TargetFile(const QString& source, const QString& target) : file_(target) {
        if (SameFile(source, target)) Fail("The export target is the source file");
        if (!OpenSaveFile(file_)) Fail("Path/File access error");
    }
    // Whatever the file still buffers must reach the disk, or the export failed.
    void Finish() {
        if (!CommitWhole(file_)) Fail("Device I/O error");
    }
    ExportSink Sink() {
        return [this](std::string_view text) {
            if (!WriteAll(file_, text.data(), static_cast<qint64>(text.size())))
                Fail("Device I/O error");
        };
    }

  private:
    static bool SameFile(const QString& a, const QString& b) {
        if (a.isEmpty() || b.isEmpty()) return false;
        struct stat sa {
        }, sb{};
        if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
        if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    QSaveFile file_;
};

}  // namespace

QString ExportTitle(const QString& model, bool tagSet, bool fromDat) {
    const int n = fromDat ? 3 * DatChannelCount(model) : LogValueCount(model, tagSet);
    return "TIME," + ExportValueNames(model, n).join(',');
}

QString ExportLogLines(const ByteSource& source, const QString& model, bool tagSet, DateTime base,
                       const ExportSink& sink) {
    // The header fields as stored; a file too short for them gets them padded with blanks.
    std::vector<char> scratch;
    const std::string_view header = source.Read(0, kLogHeaderSize, scratch);
    for (int field = 0; field < 2; ++field) {
        std::string line(kLogFieldSize, ' ');
        const size_t from = static_cast<size_t>(field) * kLogFieldSize;
        if (header.size() > from)
            header.substr(from, kLogFieldSize).copy(line.data(), kLogFieldSize);
        line += "\r\n";
        sink(line);
    }
    Line(sink, ExportTitle(model, tagSet, false));

    const int values = LogValueCount(model, tagSet);
    const int size = LogRecordSize(model, tagSet);
    const int64_t count = LogRecordCount(source.Size(), size);
    std::atomic<bool> shortened{false};
    const bool whole = WriteRecords(
        count, sink, [&](GeneralDateWriter& writer, int64_t first, int64_t last, std::string& out) {
            char text[40];
            const int64_t stop = ForEachRecord(
                source, kLogHeaderSize, size, first, last, [&](int64_t, const char* p) {
                    const DateTime t = base + ReadI32(p);
                    if (!InDateRange(t)) return false;
                    writer.Append(t, out);
                    for (int j = 0; j < values; ++j) {
                        out += ',';
                        out.append(text, static_cast<size_t>(ValueText15(ReadF64(p + 4 + 8 * j),
                                                                         text, sizeof text)));
                    }
                    out += "\r\n";
                    return true;
                });
            std::vector<char> record;
            if (stop < last &&
                source.Read(kLogHeaderSize + static_cast<size_t>(stop) * size, size, record)
                        .size() < static_cast<size_t>(size))
                shortened = true;
            return stop == last;
        });
    if (whole) return {};
    return shortened ? "Input past end of file" : "Invalid procedure call or argument";
}

QString ExportLogLines(std::string_view bytes, const QString& model, bool tagSet, DateTime base,
                       const ExportSink& sink) {
    return ExportLogLines(ByteSource::Memory(bytes), model, tagSet, base, sink);
}

QString ExportColumnLines(const QString& model, const ExportColumns& columns,
                          const ExportSink& sink) {
    Line(sink, ExportTitle(model, false, true));
    // Records beyond a column's end cannot be written; the ones before still are.
    int64_t limit = std::min(columns.count, columns.time->UBound());
    for (int j = 0; j < columns.valueCount; ++j)
        limit = std::min(limit, columns.values[j]->UBound());
    WriteRecords(limit, sink,
                 [&](GeneralDateWriter& writer, int64_t first, int64_t last, std::string& out) {
                     for (int64_t i = first + 1; i <= last; ++i) {
                         writer.Append((*columns.time)(i), out);
                         for (int j = 0; j < columns.valueCount; ++j) {
                             out += ',';
                             out += columns.values[j]->Text(i);
                         }
                         out += "\r\n";
                     }
                     return true;
                 });
    if (limit < columns.count) return "Subscript out of range";
    return {};
}

void FuncWriteExcelFile(const QString& source, const QString& target) {
    const int k = frmNo;
    try {
        const DateTime base = LogBaseTime(FilePath(k));
        const ByteSource bytes = ByteSource::File(source);
        TargetFile out(source, target);
        const QString failure =
            ExportLogLines(bytes, ModelName(k), !ChannelTag(k).isEmpty(), base, out.Sink());
        if (!failure.isEmpty()) Fail(failure.toStdString());
        out.Finish();
    } catch (const RuntimeError& e) {
        WriteLog(QString::fromStdString(e.Description()) + kPlaceTag);
    } catch (const std::bad_alloc&) {
        WriteLog(QString("Out of memory") + kPlaceTag);
    }
}

void FuncWriteExcelFileMem(const QString& source, const QString& target) {
    const int k = frmNo;
    try {
        TargetFile out(source, target);
        const WindowData& d = DataRec(k);
        const ExportColumns columns{&d.Time,
                                    {&d.PV1, &d.SP1, &d.MV1, &d.PV2, &d.SP2, &d.MV2},
                                    3 * DatChannelCount(ModelName(k)),
                                    RecCount(k)};
        const QString failure = ExportColumnLines(ModelName(k), columns, out.Sink());
        if (!failure.isEmpty()) Fail(failure.toStdString());
        out.Finish();
    } catch (const RuntimeError& e) {
        WriteLog(QString::fromStdString(e.Description()) + kPlaceTag);
    } catch (const std::bad_alloc&) {
        WriteLog(QString("Out of memory") + kPlaceTag);
    }
}

}  // namespace tv
