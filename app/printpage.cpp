#include "printpage.h"

#include <algorithm>

#include "cwgraph.h"
#include "error.h"
#include "fpspread.h"
#include "modDefine.h"
#include "modeltable.h"
#include "printing.h"

namespace tv {
namespace {

constexpr double kPageFontSize = 10;
// Room kept right of the widest text when the page has to grow for it.
constexpr double kRightMargin = 300;

struct RowPlace {
    double minX, maxX;
};
// By the row's place in its line of three.
constexpr RowPlace kRowPlaces[3] = {{500, 4000}, {8000, 12000}, {16000, 20000}};

void AddHeader(PageLayout& page, int n, PageKind kind) {
    const auto& T = Lang.FileinfoText;
    const QString first = PageTimeText(TimeFirst(n));
    const QString last = PageTimeText(TimeLast(n));
    auto add = [&](double x, double y, const QString& text) { page.texts.push_back({x, y, text}); };
    if (kind == PageKind::Preview) {
        if (PrintInfo(1) != 0) add(500, 0, T(2) + " :  " + FilePath(n));
        // The preview carries model and both times on one line, under the model's item.
        if (PrintInfo(2) != 0)
            add(500, 300,
                T(3) + " :  " + ModelName(n) + QString(20, ' ') + T(4) + " : " + first +
                    QString(15, ' ') + T(5) + " : " + last);
        if (PrintInfo(5) != 0) add(15000, 300, T(6) + " :   " + PrintComment(n));
        return;
    }
    if (PrintInfo(1) != 0) add(500, 0, T(2) + "     :  " + FilePath(n));
    if (PrintInfo(2) != 0) add(500, 300, T(3) + "     :  " + ModelName(n));
    if (PrintInfo(3) != 0) add(5000, 300, T(4) + "    :  " + first);
    if (PrintInfo(4) != 0) add(10000, 300, T(5) + "    :  " + last);
    if (PrintInfo(5) != 0) add(15000, 300, T(6) + "     :   " + PrintComment(n));
}

void AddRangeBlock(PageLayout& page, GraphWindowFace& w, int n) {
    const auto& D = Lang.DigitalText;
    page.texts.push_back({500, 600,
                          Lang.GraphText(23) + "   :   " + w.Label1(2)->Caption() + "   ~   " +
                              w.Label1(3)->Caption()});
    const QString model = ModelName(n);
    const int rows = RangeRowCount(model);
    for (int r = 1; r <= rows; ++r) {
        const double y = 900 + 300 * ((r - 1) / 3);
        const RowPlace& place = kRowPlaces[(r - 1) % 3];
        const QString name = D(ModelInfoOf(model).statFirstKey + r - 1);
        page.texts.push_back(
            {place.minX, y, name + "  (" + D(3) + ")  :  " + w.fpSpread1->GetText(1, r)});
        page.texts.push_back({place.maxX, y, "(" + D(4) + ")  :  " + w.fpSpread1->GetText(2, r)});
    }
    // Below the last line of values; with no value rows, below the range line.
    page.graphY = rows == 0 ? 900 : 900 + 300 * (rows / 3);
}

}  // namespace

QString PageTimeText(DateTime t) {
    return t == 0 ? QString() : GeneralDateText(t);
}

int RangeRowCount(const QString& model) {
    return ModelInfoOf(model).statRows;
}

PageLayout LayOutPrintPage(GraphWindowFace& w, int n, PageKind kind) {
    if (!w.CWGraph1) Fail("Object variable not set");
    PageLayout page;
    const double graphWidth = PixelsToTwips(w.CWGraph1->width());
    page.width = graphWidth + 450;
    page.height = PixelsToTwips(w.CWGraph1->height()) + 2000;
    page.graphX = 200;
    page.graphY = 600;
    AddHeader(page, n, kind);
    if (LegendChecked(n)(11)) AddRangeBlock(page, w, n);
    // The items stand at fixed places; a graph narrower than they reach would cut the
    // right-hand values off the report, so the page grows to hold them.
    for (const PageText& t : page.texts)
        page.width =
            std::max(page.width, t.x + TextWidthTwips(t.text, kPageFontSize) + kRightMargin);
    return page;
}

void DrawPrintPage(GraphWindowFace& w, int n, PageKind kind) {
    const PageLayout page = LayOutPrintPage(w, n, kind);
    PictureBox box(w.PicPrint);
    box.SetSize(page.width, page.height);
    box.SetFontSize(kPageFontSize);
    for (const PageText& t : page.texts) box.Print(t.x, t.y, t.text);
    box.PaintPicture(w.CWGraph1->ControlImage(), page.graphX, page.graphY);
}

void DrawCapture(GraphWindowFace& w) {
    if (!w.CWGraph1) Fail("Object variable not set");
    PictureBox box(w.PicPrint);
    box.SetSize(PixelsToTwips(w.CWGraph1->width()), PixelsToTwips(w.CWGraph1->height()) + 1000);
    box.Print(0, 100, w.Label4(0)->Caption());
    box.Print(0, 400, w.Label4(1)->Caption());
    box.Print(0, 700, w.Label4(2)->Caption());
    box.PaintPicture(w.CWGraph1->ControlImage(), 0, 1000);
}

}  // namespace tv
