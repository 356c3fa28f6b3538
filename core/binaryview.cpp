/*
 * Window side of a binary load: the busy state at its begin, normal end and failure end, moving
 * decoded columns into the set's data, and the time span of axis and scroller. Each step checks
 * the window and each control it touches for null, so a load without a window skips the window
 * steps.
 */
#include "binaryview.h"

#include <QWidget>

#include "cwgraph.h"
#include "cwslide.h"
#include "log.h"
#include "modDefine.h"
#include "msgbox.h"

namespace tv {

void BeginBinaryLoad(GraphWindowFace* window, CWGraph* graph) {
    if (graph != nullptr) graph->ClearData();
    if (window == nullptr) return;
    window->SetMousePointer(11);
    if (window->Frame1 != nullptr) window->Frame1->setVisible(true);
    if (window->Label6 != nullptr)
        window->Label6->SetCaption(Lang.GraphText(26) + QString(36, '.'));
}

void EndBinaryLoad(GraphWindowFace* window) {
    if (window == nullptr) return;
    window->SetMousePointer(0);
    if (window->Frame1 != nullptr) window->Frame1->setVisible(false);
}

void FailBinaryLoad(GraphWindowFace* window, const QString& description) {
    // The place tag follows the description directly, with no separator.
    WriteLog(description + "modFunc_Quv.FuncReadFile");
    if (window != nullptr) {
        window->SetMousePointer(0);
        if (window->Show_Legend != nullptr) window->Show_Legend->setVisible(true);
        // Hidden as at the normal end: a panel left up would claim a load still runs.
        if (window->Frame1 != nullptr) window->Frame1->setVisible(false);
    }
    TellNoData();
}

void TellNoData() {
    MsgBox(QString::fromUtf8("해당 파일은 데이타가 없거나 데이타 오류입니다."),
           QString::fromUtf8("파일 확인"));
}

void TakeColumns(WindowData& data, BinaryLoad& load, int lastSlot) {
    data.Time = load.Time;
    for (int slot = 1; slot <= lastSlot; ++slot) SlotColumn(data, slot) = load.Slot(slot);
}

void ShowTimeRange(GraphWindowFace* window, CWGraph* graph, DateTime first, DateTime last) {
    // The window's own CWGraph1 takes precedence; the graph passed in sets the axis only when the
    // window or its graph is absent.
    CWGraph* axisGraph =
        window != nullptr && window->CWGraph1 != nullptr ? window->CWGraph1 : graph;
    if (axisGraph != nullptr)
        axisGraph->Axes(1).SetMinMax(static_cast<double>(first), static_cast<double>(last));
    if (window != nullptr && window->CWSlide7 != nullptr) {
        window->CWSlide7->Axis().SetMinimum(static_cast<double>(first));
        window->CWSlide7->Axis().SetMaximum(static_cast<double>(last));
    }
}

}  // namespace tv
