#pragma once
// The one-page report of a window set and the capture picture, as drawn on the graph window's
// picture box. Positions are twips from the box's top-left corner.
#include <QString>
#include <vector>

#include "datetime.h"

namespace tv {

class GraphWindowFace;
class PictureBox;

// The preview and the print make the same page with different header texts.
enum class PageKind { Preview, Print };

struct PageText {
    double x, y;
    QString text;
};

struct PageLayout {
    double width = 0, height = 0;
    std::vector<PageText> texts;  // in drawing order
    double graphX = 200, graphY = 600;
};

// The value rows the range block shows for a model code (0, 3, 6 or 9).
int RangeRowCount(const QString& model);

// The page of set n shown in graph window w, from the print items, the set's file and the
// range result grid. The page is made wide enough for every text it holds.
PageLayout LayOutPrintPage(GraphWindowFace& w, int n, PageKind kind);

// Composes the page on the window's picture box: size, font size 10, texts, graph picture.
// The box keeps its ground colour.
void DrawPrintPage(GraphWindowFace& w, int n, PageKind kind);

// Composes the capture picture on the window's picture box: the three information lines
// above the graph picture, in the box's current font.
void DrawCapture(GraphWindowFace& w);

// The print page's date-time text of a set's first or last time (empty before a file).
QString PageTimeText(DateTime t);

}  // namespace tv
