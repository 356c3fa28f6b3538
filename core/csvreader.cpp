#include "csvreader.h"

#include <exception>
#include <utility>

#include "csvload.h"
#include "modDefine.h"

namespace tv {

void FuncCountCsvRecords(const QString& path) {
    CountCsvRecordsOf(frmNo, path);
}

void FuncParseCsvData(const QString& path) {
    CsvLoad load(frmNo, path);
    if (load.Refused()) return;
    load.Parse(load.SizedByCaller());
    load.End();
}

void FuncReadCsvFile(CWGraph& graph, const QString& path) {
    // The set this load works on, whatever becomes current meanwhile.
    CsvLoad load(frmNo, path);
    if (load.Refused()) return;
    try {
        CsvLoad::Sized sized = load.Size(load.Count());
        if (const auto parsed = load.Parse(std::move(sized))) load.HandOff(*parsed, graph);
    } catch (const std::exception&) {
        // Silent: the steps done before stay done.
    }
    load.End();
}

}  // namespace tv
