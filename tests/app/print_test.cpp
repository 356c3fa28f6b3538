// The print page: preview state and its end, header items by print item, range block by
// model, print to a PDF file, cancel and missing printer.
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <array>

#include "cmd_print.h"
#include "fake_graph_window.h"
#include "modSub.h"
#include "print_fixture.h"
#include "printing.h"
#include "printpage.h"
#include "test_files.h"

using namespace tv;
using tv::test::PrintFixture;

namespace {

const char* const kPreviewMenus[] = {"M_TimeAxis", "M_View",       "M_YGrid", "M_XGrid",
                                     "M_Window",   "M_DisplaySet", "MF_Open", "MF_FileInfo"};

int CountColor(const QImage& image, QColor color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == color;
    return n;
}

// Width and height of the first page of a PDF file, in points.
QSizeF MediaBox(const QByteArray& pdf) {
    const auto m = QRegularExpression(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])")
                       .match(QString::fromLatin1(pdf));
    if (!m.hasMatch()) return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

// Where the page picture lies on the first page of a PDF file the printer wrote, in twips from
// the printable area's top-left corner: read from the page's drawing commands (the device's
// matrix, then the picture's).
QRectF PlacedPicture(const QByteArray& pdf) {
    static const QRegularExpression device(R"(([\d.]+) 0 0 -[\d.]+ [\d.]+ [\d.]+ cm)");
    static const QRegularExpression picture(
        R"(([\d.]+) 0 0 ([\d.]+) ([\d.]+) ([\d.]+) cm\s+(\d+) 0 0 -(\d+) 0 \d+ cm /Im\d+\s+Do)");
    for (qsizetype at = pdf.indexOf("stream"); at >= 0; at = pdf.indexOf("stream", at)) {
        qsizetype start = at + 6;
        if (pdf.mid(start, 1) == "\r") ++start;
        const qsizetype end = pdf.indexOf("endstream", start);
        if (pdf.mid(start, 1) != "\n" || end < 0) {
            at = start;
            continue;
        }
        at = end + 9;
        // qUncompress wants the size ahead; it grows its buffer when the guess is short.
        const QByteArray packed =
            QByteArray("\x00\x10\x00\x00", 4) + pdf.mid(start + 1, end - start - 1);
        const QString text = QString::fromLatin1(qUncompress(packed));
        const auto d = device.match(text);
        const auto p = picture.match(text);
        if (!d.hasMatch() || !p.hasMatch()) continue;
        const double twipsPerDot = d.captured(1).toDouble() * 20;  // points per dot, 20 twips each
        const auto number = [&](int i) { return p.captured(i).toDouble() * twipsPerDot; };
        return {number(3), number(4), number(1) * p.captured(5).toDouble(),
                number(2) * p.captured(6).toDouble()};
    }
    return {};
}

QStringList Pdfs(const QString& dir) {
    return QDir(dir).entryList({"*.pdf"}, QDir::Files);
}

}  // namespace

using PrintTest = PrintFixture;

TEST_F(PrintTest, PreviewDisablesCommandsAndExitRestoresThem) {
    OpenSample();
    Main().Click("MF_Preview");
    for (int i = 1; i <= 13; ++i) EXPECT_EQ(Main().ToolButton(i).Enabled(), i == 2) << i;
    EXPECT_TRUE(Main().ToolButton(14).Enabled());
    EXPECT_TRUE(Main().ToolButton(15).Enabled());
    for (const char* m : kPreviewMenus) EXPECT_FALSE(Main().Menu(m).Enabled()) << m;
    for (const char* m : {"MF_Preview", "MF_Print", "MF_SnippingTool"})
        EXPECT_TRUE(Main().Menu(m).Enabled()) << m;
    EXPECT_TRUE(G().Show_Legend->isHidden());
    EXPECT_FALSE(G().PicPrint->isHidden());
    EXPECT_FALSE(G().Command1->isHidden());
    const QColor grey(0xE0, 0xE0, 0xE0);
    EXPECT_EQ(G().palette().color(QPalette::Window), grey);
    const QImage page = Picture();
    EXPECT_EQ(page.pixelColor(page.width() - 1, page.height() - 1), grey);
    // The page holds the graph picture below the header.
    EXPECT_EQ(page.height(), G().CWGraph1->height() + TwipsToPixels(2000));

    G().Command1->click();
    for (int i = 1; i <= 14; ++i)
        EXPECT_EQ(Main().ToolButton(i).Enabled(), Main().ToolButton(i).Built()) << i;
    for (const char* m : kPreviewMenus)
        EXPECT_EQ(Main().Menu(m).Enabled(), Main().Menu(m).Built()) << m;
    EXPECT_TRUE(G().PicPrint->isHidden());
    EXPECT_FALSE(G().Show_Legend->isHidden());
}

TEST_F(PrintTest, HeaderItemsFollowThePrintItems) {
    OpenSample();
    PrintComment(1) = "Batch 7";
    const auto& T = Lang.FileinfoText;
    ASSERT_FALSE(T(2).isEmpty());
    const QString first = GeneralDateText(TimeFirst(1));
    const QString last = GeneralDateText(TimeLast(1));
    const QString path = FilePath(1);
    const PageText file{500, 0, T(2) + "     :  " + path};
    const PageText model{500, 300, T(3) + "     :  QUL4100"};
    const PageText start{5000, 300, T(4) + "    :  " + first};
    const PageText end{10000, 300, T(5) + "    :  " + last};
    const PageText comment{15000, 300, T(6) + "     :   Batch 7"};
    const PageText previewFile{500, 0, T(2) + " :  " + path};
    const PageText previewModel{500, 300,
                                T(3) + " :  QUL4100" + QString(20, ' ') + T(4) + " : " + first +
                                    QString(15, ' ') + T(5) + " : " + last};
    const PageText previewComment{15000, 300, T(6) + " :   Batch 7"};
    struct Case {
        PageKind kind;
        std::array<int16_t, 5> info;
        std::vector<PageText> texts;
    } cases[] = {
        {PageKind::Print, {1, 1, 1, 1, 1}, {file, model, start, end, comment}},
        {PageKind::Print, {0, 0, 0, 0, 0}, {}},
        {PageKind::Print, {0, 0, 1, 0, 0}, {start}},
        {PageKind::Preview, {1, 1, 1, 1, 1}, {previewFile, previewModel, previewComment}},
        // The preview's times belong to its model line.
        {PageKind::Preview, {0, 1, 0, 0, 0}, {previewModel}},
        {PageKind::Preview, {0, 0, 1, 1, 0}, {}},
        {PageKind::Preview, {1, 0, 0, 0, 1}, {previewFile, previewComment}},
    };
    for (const Case& c : cases) {
        for (int k = 1; k <= 5; ++k) PrintInfo(k) = c.info[k - 1];
        const PageLayout page = LayOutPrintPage(G(), 1, c.kind);
        ASSERT_EQ(page.texts.size(), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(page.texts[i].x, c.texts[i].x);
            EXPECT_EQ(page.texts[i].y, c.texts[i].y);
            EXPECT_EQ(page.texts[i].text, c.texts[i].text);
        }
        // Range tool off: the graph stands right under the header, whatever the items.
        EXPECT_EQ(page.graphX, 200);
        EXPECT_EQ(page.graphY, 600);
        EXPECT_GE(page.width, PixelsToTwips(G().CWGraph1->width()) + 450);
    }
}

TEST_F(PrintTest, RangeBlockRowsFollowTheModel) {
    OpenSample();
    for (int k = 1; k <= 5; ++k) PrintInfo(k) = 0;
    const auto& D = Lang.DigitalText;
    struct Case {
        const char* model;
        int gridRows, rows;
        double graphY;
    } cases[] = {
        {"QUL4100", 6, 3, 1200},  // a grid of two channels still prints one channel's rows
        {"QUL4500", 9, 3, 1200},   {"QUL4300", 6, 6, 1500}, {"QUL4400", 9, 9, 1800},
        {"QUL4100-R7", 4, 0, 900},  // no rows: the graph stays clear of the range line
    };
    const double minX[] = {500, 8000, 16000}, maxX[] = {4000, 12000, 20000};
    for (const Case& c : cases) {
        ModelName(1) = c.model;
        RangeOn(c.gridRows);
        for (PageKind kind : {PageKind::Preview, PageKind::Print}) {
            const PageLayout page = LayOutPrintPage(G(), 1, kind);
            ASSERT_EQ(page.texts.size(), size_t(1 + 2 * c.rows)) << c.model;
            EXPECT_EQ(page.texts[0].x, 500);
            EXPECT_EQ(page.texts[0].y, 600);
            EXPECT_EQ(page.texts[0].text, Lang.GraphText(23) + "   :   10:01:00   ~   10:05:00");
            for (int r = 1; r <= c.rows; ++r) {
                const PageText& lo = page.texts[2 * r - 1];
                const PageText& hi = page.texts[2 * r];
                const double y = 900 + 300 * ((r - 1) / 3);
                const QString name = c.model == QString("QUL4400") ? D(11 + r) : D(5 + r);
                EXPECT_EQ(lo.x, minX[(r - 1) % 3]) << c.model << r;
                EXPECT_EQ(hi.x, maxX[(r - 1) % 3]) << c.model << r;
                EXPECT_EQ(lo.y, y);
                EXPECT_EQ(hi.y, y);
                EXPECT_EQ(lo.text, name + "  (" + D(3) + ")  :  min " + QString::number(r));
                EXPECT_EQ(hi.text, "(" + D(4) + ")  :  max " + QString::number(r));
            }
            EXPECT_EQ(page.graphY, c.graphY) << c.model;
            // Every value fits on the page, the right-hand column too.
            for (const PageText& t : page.texts)
                EXPECT_LE(t.x + TextWidthTwips(t.text, 10), page.width) << t.text.toStdString();
        }
    }
}

TEST_F(PrintTest, PrintGoesToPdfWithoutTheValueCursor) {
    struct Case {
        int orientation;
        bool fromPreview;
    } cases[] = {{1, true}, {2, false}};
    OpenSample();
    CWCursor& cursor = G().CWGraph1->Cursors(1);
    const QColor cursorColor = ToQColor(cursor.Color());
    for (const Case& c : cases) {
        cursor.SetVisible(true);
        cursor.SetXPosition((TimeFirst(1) + TimeLast(1)) / 2.0);
        Main().Click("MF_Preview");
        const int cursorInPreview = CountColor(Picture(), cursorColor);
        if (!c.fromPreview) G().Command1->click();

        const QString pdf = Dir() + QString("page%1.pdf").arg(c.orientation);
        CommonDialog::Script({{"", -1, c.orientation, 1, pdf}});
        Main().Click("MF_Print");

        ASSERT_EQ(CommonDialog::Shown().size(), 1u);
        EXPECT_EQ(CommonDialog::Shown().front().Flags, 64);
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << pdf.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        EXPECT_TRUE(bytes.contains("/Image"));
        const QSizeF paper = MediaBox(bytes);
        ASSERT_FALSE(paper.isEmpty());
        EXPECT_EQ(paper.width() > paper.height(), c.orientation == 2);
        // The page picture at (200, 200), stretched to 11000 x 16000 twips, or 16000 x 11000 in
        // landscape.
        const QRectF placed = PlacedPicture(bytes);
        ASSERT_FALSE(placed.isEmpty());
        EXPECT_NEAR(placed.x(), 200, 1);
        EXPECT_NEAR(placed.y(), 200, 1);
        EXPECT_NEAR(placed.width(), c.orientation == 2 ? 16000 : 11000, 1);
        EXPECT_NEAR(placed.height(), c.orientation == 2 ? 11000 : 16000, 1);

        // The page was redrawn on white, without the value cursor, which is back afterwards.
        const QImage page = Picture();
        EXPECT_EQ(page.pixelColor(page.width() - 1, page.height() - 1), QColor(Qt::white));
        EXPECT_GT(cursorInPreview, CountColor(page, cursorColor));
        EXPECT_TRUE(cursor.Visible());
        // The window has left the preview.
        EXPECT_TRUE(G().PicPrint->isHidden());
        EXPECT_FALSE(G().Show_Legend->isHidden());
        EXPECT_TRUE(Main().ToolButton(1).Enabled());
        EXPECT_TRUE(Main().Menu("MF_FileInfo").Enabled());
    }
    EXPECT_TRUE(RecordedMsgBoxes().empty());
}

TEST(SelectPrinterTest, TheDeviceNameIsTrimmedAndTheNameAskedForIsNot) {
    ScriptInstalledPrinters(QStringList{"Lab", "  Office Laser  ", "office laser"});
    SelectPrinter("Lab");
    ASSERT_EQ(CurrentPrinterName(), "Lab");
    const std::pair<const char*, const char*> cases[] = {
        {" Office Laser", "Lab"},  // a leading blank matches no printer: the current one stays
        {"Office Laser ", "Lab"},
        {"Nowhere", "Lab"},
        {"oFFICE lASER", "  Office Laser  "},  // the first that differs in case and blanks only
        {"LAB", "Lab"},
    };
    for (const auto& [asked, current] : cases) {
        SelectPrinter(asked);
        EXPECT_EQ(CurrentPrinterName(), current) << asked;
    }
    // Back to the system's default printer for what runs next.
    ScriptInstalledPrinters(QStringList{""});
    SelectPrinter("");
    ScriptInstalledPrinters(std::nullopt);
}

TEST_F(PrintTest, CancelOrNoPrinterPrintsNothingAndStaysInPreview) {
    OpenSample();
    CWCursor& cursor = G().CWGraph1->Cursors(1);
    const char* answers[] = {"", "No Such Printer"};
    for (const char* printer : answers) {
        // With a printer installed an unknown name would still print on the default one.
        if (*printer && !InstalledPrinters().isEmpty()) continue;
        cursor.SetVisible(true);
        Main().Click("MF_Preview");
        CommonDialog::Script({{printer}});
        Main().Click("MF_Print");
        EXPECT_TRUE(Pdfs(Dir()).isEmpty());
        EXPECT_FALSE(G().PicPrint->isHidden()) << printer;
        EXPECT_FALSE(Main().ToolButton(1).Enabled()) << printer;
        EXPECT_TRUE(cursor.Visible()) << printer;
        G().Command1->click();
    }
    EXPECT_TRUE(RecordedMsgBoxes().empty());
}

TEST_F(PrintTest, MergeSetPreviewsInAWindowOfItsOwnAndPrints) {
    OpenSample();
    tv::test::FakeGraphWindow merge(3);
    GraphWindowFace* const mergeWindow = frmObject(3);
    frmObject(3) = &merge;
    frmNo = 3;
    FilePath(3) = Dir() + "A.CSV";
    ModelName(3) = "QUL4100";

    Main().Click("MF_Preview");
    // Its buttons are file buttons and leaving a preview does nothing there: no preview state.
    EXPECT_TRUE(Main().ToolButton(1).Enabled());
    EXPECT_TRUE(Main().Menu("MF_Open").Enabled());
    QDialog* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "PrintPreview" && w->isVisible()) shown = qobject_cast<QDialog*>(w);
    ASSERT_NE(shown, nullptr);
    shown->close();

    const QString pdf = Dir() + "merge.pdf";
    CommonDialog::Script({{"", -1, 1, 1, pdf}});
    Main().Click("MF_Print");
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    frmObject(3) = mergeWindow;
    frmNo = 1;
}

// After a calculation the range tool's button holds the focus; the preview hides it with the
// legend, and the focus must stay in the current set's window instead of activating the other.
TEST_F(PrintTest, PreviewAfterACalculationShowsTheCurrentSetsPage) {
    OpenSample();
    Open(test::WriteFile(
        Dir() + "b.csv",
        test::DataCsv("QUL4300", "", 6, 50, QDateTime(QDate(2024, 3, 5), QTime(9, 0)), 10)));
    ASSERT_EQ(frmNo, 2);
    frmDataGraph_1& g2 = *Main().Graph(2);
    g2.Image1_Click(11);
    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
        Main().resize(size);
        QApplication::processEvents();
        g2.Command2->setFocus(Qt::MouseFocusReason);  // as the click on it gives it
        g2.Command2->click();
        ASSERT_FALSE(g2.fpSpread1->isHidden());
        // The menu the command is chosen from holds the keyboard meanwhile: the main window is
        // active again only once the command has run.
        QWidget menu;
        menu.show();
        menu.activateWindow();
        QApplication::processEvents();
        ASSERT_NE(QApplication::activeWindow(), &Main());
        Main().Click("MF_Preview");
        menu.close();
        Main().activateWindow();
        QApplication::processEvents();
        const std::string where = QString("%1 wide").arg(size.width()).toStdString();
        EXPECT_EQ(frmNo, 2) << where;
        EXPECT_EQ(Main().MdiArea()->activeSubWindow(), g2.SubWindow()) << where;
        EXPECT_TRUE(g2.SubWindow()->isMaximized()) << where;
        EXPECT_FALSE(g2.PicPrint->isHidden()) << where;
        EXPECT_TRUE(g2.Show_Legend->isHidden()) << where;
        EXPECT_FALSE(Main().ToolButton(1).Enabled()) << where;
        EXPECT_TRUE(G().PicPrint->isHidden()) << where;
        g2.Command1->click();
    }
}

// The "Exit" button is the preview's own: once the preview ends, nothing of it shows beside or
// below the legend, restored or maximised, on either screen size.
TEST_F(PrintTest, AfterExitTheWindowLooksAsBeforeThePreview) {
    OpenSample();
    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
        for (const bool maximised : {true, false}) {
            Main().resize(size);
            if (maximised)
                G().SubWindow()->showMaximized();
            else
                G().SubWindow()->showNormal();
            QApplication::processEvents();
            const std::string where = QString("%1 wide%2")
                                          .arg(size.width())
                                          .arg(maximised ? " maximised" : "")
                                          .toStdString();
            const QImage before = G().grab().toImage();
            Main().Click("MF_Preview");
            QApplication::processEvents();
            ASSERT_TRUE(G().Command1->isVisible()) << where;
            G().Command1->click();
            QApplication::processEvents();
            EXPECT_TRUE(G().Command1->isHidden()) << where;
            EXPECT_TRUE(G().grab().toImage() == before) << where;
        }
    }
}
