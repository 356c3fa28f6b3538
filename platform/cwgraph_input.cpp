// Input on the graph: keys passed on as key codes, cursors dragged, rectangles that zoom.
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "cwgraph_parts.h"

namespace tv {
namespace {

// Windows key codes for the keys the windows look at; letters and digits as their ASCII.
int16_t VbKeyCode(const QKeyEvent* e) {
    // Each of these named keys is mapped to its Windows key code; the range checks below would not
    // give these values.
    switch (e->key()) {
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        default:
            break;
    }
    const int k = e->key();
    // Qt's codes for digits and capital letters equal their ASCII values, which are also their
    // Windows codes, so they pass through unchanged; Key_A is 65 either way.
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z))
        return static_cast<int16_t>(k);
    // Qt numbers F1 to F12 consecutively, so F5 gives 112 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<int16_t>(112 + k - Qt::Key_F1);
    // Any other key keeps only its low 15 bits, so the code stays non-negative in int16_t.
    return static_cast<int16_t>(k & 0x7FFF);
}

}  // namespace

void GraphSurface::mousePressEvent(QMouseEvent* e) {
    g_->Press(e);
}
void GraphSurface::mouseMoveEvent(QMouseEvent* e) {
    g_->Move(e);
}
void GraphSurface::mouseReleaseEvent(QMouseEvent* e) {
    g_->Release(e);
}
void GraphSurface::keyPressEvent(QKeyEvent* e) {
    // The code is passed by reference, so a connected slot may change it, but nothing here reads
    // it back.
    int16_t code = VbKeyCode(e);
    emit g_->q->KeyPressed(code);
}

// ---- mouse ---------------------------------------------------------------------------------

void CWGraphImpl::Press(QMouseEvent* e) {
    // Only the left button starts a cursor drag or a zoom rectangle.
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    if (trackMode == 2) {
        // The nearest visible range or value cursor within a few pixels takes the drag.
        int best = 0;
        // A cursor line must be within 6 pixels of the click; because of the <=, the later cursor
        // wins a tie, so cursors 1 and 2 both 4 px away give cursor 2.
        double bestDist = 6;
        // Only cursors 1 to 3 can be grabbed, since 4 and 5 are never drawn.
        for (int i = 1; i <= 3; ++i) {
            const CWCursor& c = cursors[static_cast<size_t>(i - 1)];
            if (!c.visible_) continue;
            const double d = std::fabs(plot->xAxis->coordToPixel(c.XPosition()) - pos.x());
            if (d <= bestDist) {
                bestDist = d;
                best = i;
            }
        }
        // 0 means no cursor was hit, so Move and Release leave every cursor alone.
        dragCursor = best;
    } else if (trackMode == 7) {
        // The band is created on the first zoom and reused after that.
        if (!band) band = new QRubberBand(QRubberBand::Rectangle, plot);
        bandOrigin = pos;
        banding = true;
        band->setGeometry(QRect(pos, QSize()));
        band->show();
    }
}

void CWGraphImpl::Move(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (dragCursor > 0) {
        CWCursor& c = cursors[static_cast<size_t>(dragCursor - 1)];
        // The mouse position is stored, but XPosition() of a snapping cursor reports plot 1's
        // nearest point, so the emitted x can differ from the mouse.
        c.x_ = plot->xAxis->pixelToCoord(pos.x());
        c.y_ = plot->yAxis->pixelToCoord(pos.y());
        overlayDirty = true;
        RedrawNow();
        emit q->CursorMoved(dragCursor, c.XPosition(), c.YPosition(), true);
    } else if (banding) {
        band->setGeometry(QRect(bandOrigin, pos).normalized());
    }
}

void CWGraphImpl::Release(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    if (dragCursor > 0) {
        const int i = dragCursor;
        // The drag ends here, so later moves no longer drag the cursor.
        dragCursor = 0;
        CWCursor& c = cursors[static_cast<size_t>(i - 1)];
        c.x_ = plot->xAxis->pixelToCoord(pos.x());
        c.y_ = plot->yAxis->pixelToCoord(pos.y());
        overlayDirty = true;
        RedrawNow();
        emit q->CursorMoved(i, c.XPosition(), c.YPosition(), false);
    } else if (banding) {
        banding = false;
        band->hide();
        // A drag narrower than 3 pixels counts as a click and does not zoom.
        if (trackMode != 7 || std::abs(pos.x() - bandOrigin.x()) < 3) return;
        const QRect area = plot->axisRect()->rect();
        // Clamping keeps the zoom inside the plot area; with an area of 50..450, a band from 400
        // to 600 gives 400..450.
        const int x0 = std::clamp(std::min(pos.x(), bandOrigin.x()), area.left(), area.right());
        const int x1 = std::clamp(std::max(pos.x(), bandOrigin.x()), area.left(), area.right());
        // A band lying wholly outside the area collapses to one edge and is dropped here.
        if (x1 - x0 < 2) return;
        axes[0].SetMinMax(plot->xAxis->pixelToCoord(x0), plot->xAxis->pixelToCoord(x1));
        RedrawNow();
        emit q->ZoomFinished();
    }
}

}  // namespace tv
