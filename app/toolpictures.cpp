/*
 * Draws each tool-button picture into a transparent 32-pixel square pixmap with QPainter and
 * returns it as an icon. ToolPicture sets up one painter with antialiasing and a thin dark grey
 * outline pen, then passes it to one drawing helper chosen by index 1 to 15. The helpers change
 * brush and pen on that shared painter, so a setting one leaves holds only for the rest of its own
 * picture. An index outside 1 to 15 matches no case and gives a blank, fully transparent icon.
 */
#include "toolpictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tv {
namespace {

// Side of the pixmap in pixels; every helper's coordinates assume a 32 by 32 square.
constexpr int kSize = 32;

void Folder(QPainter& p) {
    p.setBrush(QColor(0xF2, 0xC0, 0x4C));
    p.drawRect(4, 9, 24, 17);
    p.drawRect(4, 6, 10, 4);
}
void Printer(QPainter& p) {
    p.setBrush(Qt::white);
    p.drawRect(9, 4, 14, 9);
    p.setBrush(QColor(0x70, 0x78, 0x88));
    p.drawRect(4, 12, 24, 11);
    p.setBrush(Qt::white);
    p.drawRect(9, 19, 14, 9);
}
void Camera(QPainter& p) {
    p.setBrush(QColor(0x50, 0x58, 0x68));
    p.drawRect(4, 10, 24, 16);
    p.drawRect(11, 6, 10, 5);
    p.setBrush(QColor(0x9C, 0xD0, 0xF0));
    p.drawEllipse(QPoint(16, 18), 5, 5);
}
void Info(QPainter& p) {
    p.setBrush(QColor(0x3A, 0x7B, 0xD5));
    p.drawEllipse(4, 4, 24, 24);
    p.setPen(QPen(Qt::white, 3));
    // The white stem and dot of an "i", drawn with a 3-pixel pen so the point shows as a round
    // dot.
    p.drawLine(16, 14, 16, 23);
    p.drawPoint(16, 9);
}
void Sheet(QPainter& p) {
    p.setBrush(QColor(0x21, 0x8C, 0x4F));
    p.drawRect(5, 4, 22, 24);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(10, 10, 22, 22);
    p.drawLine(22, 10, 10, 22);
}
void Style(QPainter& p) {
    p.setBrush(QColor(0x30, 0x30, 0x30));
    // Pie angles are in sixteenths of a degree: starting at 90 degrees (top) and sweeping 180
    // fills the left half dark, and starting at -90 fills the right half light.
    p.drawPie(4, 4, 24, 24, 90 * 16, 180 * 16);
    p.setBrush(QColor(0xE0, 0xE0, 0xE0));
    p.drawPie(4, 4, 24, 24, -90 * 16, 180 * 16);
}
void Trend(QPainter& p) {
    p.setBrush(Qt::white);
    p.drawRect(3, 5, 26, 22);
    p.setPen(QPen(QColor(0xD0, 0x30, 0x30), 2));
    p.drawPolyline(
        QPolygon({QPoint(5, 22), QPoint(11, 14), QPoint(16, 18), QPoint(21, 9), QPoint(27, 12)}));
}
void Table(QPainter& p) {
    p.setBrush(Qt::white);
    p.drawRect(4, 5, 24, 22);
    // Rules at y 11, 16, 21 and 26; the bound of 27 keeps them inside the sheet, which runs from y
    // 5 to 27.
    for (int y = 11; y < 27; y += 5) p.drawLine(4, y, 28, y);
    p.drawLine(12, 5, 12, 27);
    p.drawLine(20, 5, 20, 27);
}
void Whole(QPainter& p) {
    p.setPen(QPen(QColor(0x30, 0x60, 0xB0), 2));
    p.drawRect(5, 8, 22, 16);
    p.drawLine(2, 16, 8, 16);
    p.drawLine(24, 16, 30, 16);
}
void Magnifier(QPainter& p, bool plus) {
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 3));
    p.drawLine(19, 19, 28, 28);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    p.setBrush(QColor(0xD8, 0xEC, 0xFF));
    p.drawEllipse(4, 4, 17, 17);
    p.drawLine(8, 12, 17, 12);
    // The lens spans 4 to 21, so the minus at y 12 and the optional upright at x 12 cross near its
    // centre.
    if (plus) p.drawLine(12, 8, 12, 17);
}
void Palette(QPainter& p) {
    p.setBrush(QColor(0xF4, 0xE4, 0xC4));
    p.drawEllipse(3, 5, 26, 22);
    const QColor dots[] = {Qt::red, Qt::blue, QColor(0x20, 0xA0, 0x20), QColor(0xF0, 0xB0, 0x00)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(dots[i]);
        // Dots at x 9, 14, 19 and 24, with y alternating between 12 and 16.
        p.drawEllipse(QPoint(9 + i * 5, 12 + (i % 2) * 4), 2, 2);
    }
}
void Search(QPainter& p) {
    // Reuses the plain magnifier and writes a letter centred in the lens rectangle with a 1-pixel
    // pen.
    Magnifier(p, false);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.drawText(QRect(4, 4, 17, 17), Qt::AlignCenter, "t");
}
void Merge(QPainter& p) {
    const QColor c[] = {QColor(0xD0, 0x30, 0x30), QColor(0x30, 0x90, 0x30),
                        QColor(0x30, 0x50, 0xD0)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(c[i], 2));
        // Three strokes start at y 8, 15 and 22 and meet at (14, 16), where the single black
        // stroke continues.
        p.drawLine(4, 8 + i * 7, 14, 16);
    }
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(14, 16, 28, 16);
}
void Split(QPainter& p) {
    p.setBrush(Qt::white);
    p.drawRect(4, 4, 11, 24);
    p.drawRect(18, 4, 11, 10);
    p.drawRect(18, 18, 11, 10);
    p.setPen(QPen(QColor(0xC0, 0x40, 0x40), 2, Qt::DashLine));
    // Dashed divider at x 16, in the gap between the left sheet (x 4 to 15) and the right pair (x
    // 18 to 29).
    p.drawLine(16, 2, 16, 30);
}

}  // namespace

QIcon ToolPicture(int index) {
    QPixmap pix(kSize, kSize);
    // The pixmap's starting content is undefined, so it is cleared to transparent before anything
    // is drawn.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    switch (index) {
        case 1:
            Folder(p);
            break;
        case 2:
            Printer(p);
            break;
        case 3:
            Camera(p);
            break;
        case 4:
            Info(p);
            break;
        case 5:
            Sheet(p);
            break;
        case 6:
            Style(p);
            break;
        case 7:
            Trend(p);
            break;
        case 8:
            Table(p);
            break;
        case 9:
            Whole(p);
            break;
        case 10:
            Magnifier(p, true);
            break;
        case 11:
            Magnifier(p, false);
            break;
        case 12:
            Palette(p);
            break;
        case 13:
            Search(p);
            break;
        case 14:
            Merge(p);
            break;
        case 15:
            Split(p);
            break;
    }
    // Ends painting so the pixmap holds the finished picture before it is handed to the icon.
    p.end();
    return QIcon(pix);
}

}  // namespace tv
