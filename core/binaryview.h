#pragma once
// The window steps that the two binary readers share: the busy panel while they load, the
// time range of the axis and the scroller, and the failure ending.
#include <QString>

#include "binaryfile.h"
#include "error.h"

namespace tv {

class CWGraph;
class GraphWindowFace;
struct WindowData;

// Clears the graph and shows the hourglass and the busy panel with its text.
void BeginBinaryLoad(GraphWindowFace* window, CWGraph* graph);
// The normal end: default pointer, busy panel hidden.
void EndBinaryLoad(GraphWindowFace* window);
// The failure end: logs the description with the readers' place tag, puts the pointer back,
// shows the legend frame, hides the busy panel and tells the user the file holds no data or
// bad data.
void FailBinaryLoad(GraphWindowFace* window, const QString& description);
// Tells the user that the file holds no data or bad data, as the readers' failure ending does.
void TellNoData();

// Moves the decoded columns into the set's data: Time and value slots 1..lastSlot.
void TakeColumns(WindowData& data, BinaryLoad& load, int lastSlot);
// The time axis and the scroller span the first to the last record.
void ShowTimeRange(GraphWindowFace* window, CWGraph* graph, DateTime first, DateTime last);

// Runs a reader's load with its failure ending for any run-time failure, memory included.
template <class Load>
void RunBinaryLoad(GraphWindowFace* window, Load load) {
    try {
        load();
    } catch (const RuntimeError& e) {
        FailBinaryLoad(window, QString::fromStdString(e.Description()));
    } catch (const std::bad_alloc&) {
        FailBinaryLoad(window, "Out of memory");
    }
}

}  // namespace tv
