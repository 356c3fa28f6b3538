// Legend, cursors, range statistics, zoom and scroller of the graph window.
#include "frmDataGraph_1.h"

namespace tv {

void frmDataGraph_1::Image1_Click(int) {}
void frmDataGraph_1::Label_Click(int index) {
    if (index != 0) Image1_Click(index);
}
void frmDataGraph_1::Command2_Click() {}
void frmDataGraph_1::CWGraph1_CursorMoved(int, double, double, bool) {}
void frmDataGraph_1::CWGraph1_KeyPressed(int16_t&) {}
void frmDataGraph_1::CWGraph1_ZoomFinished() {}
void frmDataGraph_1::CWSlide7_ValueChanged(int, double) {}

}  // namespace tv
