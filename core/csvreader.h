#pragma once
// Loading a CSV data file into the current window set and drawing it; the steps of the load
// are CsvLoad's (csvload.h).
#include <QString>

namespace tv {

class CWGraph;

// The count of a CSV data file begun on the workers as soon as its name is known, while the
// window is made ready for it. A load of the same file, unchanged since the count began,
// takes the count up instead of counting again; any other load counts as before. A count
// not taken up stops when the read-ahead is dropped.
class CsvReadAhead {
  public:
    explicit CsvReadAhead(const QString& path);
    // Drops the read-ahead; a safety net when it was not dropped before.
    ~CsvReadAhead();
    CsvReadAhead(const CsvReadAhead&) = delete;
    CsvReadAhead& operator=(const CsvReadAhead&) = delete;
    // A count begun ahead that no load took up stops.
    void Drop();
};

// Loads the file into set frmNo and draws its plots on the graph; ends silently at a failure.
// A call while another load is running returns at once.
void FuncReadCsvFile(CWGraph& graph, const QString& path);
// RecCount(frmNo) = the number of records; the start time from the first record.
// Failures go to the caller.
void FuncCountCsvRecords(const QString& path);
// Reads the records into the set's columns sized for RecCount(frmNo); RecCount(frmNo)
// becomes the number of records stored. Ends silently at a failure. A call while another load
// is running returns at once.
void FuncParseCsvData(const QString& path);

}  // namespace tv
