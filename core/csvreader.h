#pragma once
// Loading a CSV data file into the current window set and drawing it.
#include <QString>
#include <functional>

namespace tv {

class CWGraph;

// The count of a CSV data file begun on the workers as soon as its name is known, while the
// window is made ready for it. A load of the same file, unchanged since the count began,
// takes the count up instead of counting again; any other load counts as before. A count
// not taken up stops when the read-ahead ends.
class CsvReadAhead {
  public:
    explicit CsvReadAhead(const QString& path);
    ~CsvReadAhead();
    CsvReadAhead(const CsvReadAhead&) = delete;
    CsvReadAhead& operator=(const CsvReadAhead&) = delete;
};

// A load that lets window events run before it has ended: a CSV load, or the merge window's
// combine with its reader of its own. While one lives the viewer is busy: the main window
// shows the hourglass, and the commands chosen meanwhile wait for the load.
class BusyLoad {
  public:
    BusyLoad();
    ~BusyLoad();
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;
};
// True while a load runs.
bool LoadBusy();
// Called when the last load running has ended, for what waited for it; empty for none.
void OnLoadsEnded(std::function<void()> handler);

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
