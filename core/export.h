#pragma once
// Export of a binary data file to comma-separated text for a spreadsheet: CR LF lines, no
// quoting, the regional general date for the time, values with "." whatever the region.
#include <QString>
#include <functional>
#include <string_view>

#include "binaryfile.h"
#include "column.h"
#include "datetime.h"

namespace tv {

// "TIME," and the value names of the model, for a LOG file (fromDat false) or the DAT family.
QString ExportTitle(const QString& model, bool tagSet, bool fromDat);

using ExportSink = std::function<void(std::string_view)>;

// The export lines of a LOG file's bytes: its two header fields, the title line, one line per
// whole record. Returns why it stopped early (empty when it wrote every record).
QString ExportLogLines(const ByteSource& source, const QString& model, bool tagSet, DateTime base,
                       const ExportSink& sink);
QString ExportLogLines(std::string_view bytes, const QString& model, bool tagSet, DateTime base,
                       const ExportSink& sink);

// The export lines of loaded DAT columns: the title line, then records 1..count.
struct ExportColumns {
    const TimeColumn* time;
    const TextColumn* values[6];
    int valueCount;  // 3 or 6
    int64_t count;
};
QString ExportColumnLines(const QString& model, const ExportColumns& columns,
                          const ExportSink& sink);

// Export of the LOG file of set frmNo, read again from the source.
void FuncWriteExcelFile(const QString& source, const QString& target);
// Export of the DAT family from the columns of set frmNo; the source is not read.
void FuncWriteExcelFileMem(const QString& source, const QString& target);

}  // namespace tv
