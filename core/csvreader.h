#pragma once
// Loading a CSV data file into the current window set and drawing it.
#include <QString>

namespace tv {

class CWGraph;

// Loads the file into set frmNo and draws its plots on the graph; ends silently at a failure.
// A call while a load is running returns at once.
void FuncReadCsvFile(CWGraph& graph, const QString& path);
// RecCount(frmNo) = the number of records; the start time from the first record.
// Failures go to the caller.
void FuncCountCsvRecords(const QString& path);
// Reads the records into the set's columns sized for RecCount(frmNo); RecCount(frmNo)
// becomes the number of records stored. Ends silently at a failure.
void FuncParseCsvData(const QString& path);

}  // namespace tv
