/*
 * Keeps a picture box's drawing as a QImage stored in dynamic properties of its widget, and
 * collects pictures for a printer page. Every PictureBox operation reads the stored image (or a
 * blank one in the back colour), paints on the copy with QPainter and stores it back; Refresh
 * shows it on a QLabel. Positions arrive in twips and become pixels at 15 twips per pixel.
 * PrinterDevice only records placed pictures until EndDoc, which opens the printer or PDF file,
 * scales them to its resolution and paints them as one page.
 */
#include "printing.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <utility>

#include "error.h"
#include "fileaccess.h"

namespace tv {
namespace {

// Property names on the widget, so any PictureBox over the same widget reads and writes the same
// image, colour and size.
constexpr char kImage[] = "tvPictureImage";
constexpr char kBack[] = "tvPictureBackColor";
constexpr char kFontSize[] = "tvPictureFontSize";
constexpr VbColor kDesignBack = 0xFFFFFF;
constexpr double kDesignFontSize = 9.75;
constexpr int kDotsPerMeter = 3780;  // 96 dots per inch
// 96 pixels per inch times 15 twips per pixel gives the 1440 twips of an inch.
constexpr int kTwipsPerPixel = 15;

QImage Blank(QSize size, VbColor color) {
    // A widget of zero size still gets a valid 1x1 image to paint on.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    image.fill(ToQColor(color));
    return image;
}

QFont BoxFont(double points) {
    QFont font("Arial");
    font.setPointSizeF(points);
    return font;
}

// A 96-dpi device, so text measures as it draws on the picture.
const QImage& MeasureDevice() {
    static const QImage device = Blank(QSize(1, 1), kDesignBack);
    return device;
}

}  // namespace

int TwipsToPixels(double twips) {
    // Rounded to the nearest pixel: 100 twips gives 6.67, so 7 pixels.
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

double PixelsToTwips(int pixels) {
    return static_cast<double>(pixels) * kTwipsPerPixel;
}

PictureBox::PictureBox(QWidget* box) : box_(box) {
    if (!box_) Fail("Object variable not set");
}

VbColor PictureBox::BackColor() const {
    const QVariant v = box_->property(kBack);
    // White until a back colour is set.
    return v.isValid() ? v.toInt() : kDesignBack;
}

void PictureBox::SetBackColor(VbColor color) {
    box_->setProperty(kBack, color);
    // Replaces the whole picture, so everything drawn before is lost.
    Store(Blank(box_->size(), color));
}

QImage PictureBox::Image() const {
    const QVariant v = box_->property(kImage);
    if (v.isValid()) return v.value<QImage>();
    // Without a stored image a new blank one at the widget's size is built on each call; it is
    // stored only by a later change.
    return Blank(box_->size(), BackColor());
}

void PictureBox::Store(const QImage& image) {
    box_->setProperty(kImage, image);
}

void PictureBox::Refresh() {
    // Only a QLabel gets the pixmap; any other widget is just asked to repaint.
    if (auto* label = qobject_cast<QLabel*>(box_)) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setPixmap(QPixmap::fromImage(Image()));
    }
    box_->update();
}

void PictureBox::SetSize(double widthTwips, double heightTwips) {
    const QSize size(std::max(1, TwipsToPixels(widthTwips)),
                     std::max(1, TwipsToPixels(heightTwips)));
    QImage image = Blank(size, BackColor());
    {
        QPainter p(&image);
        // The old image keeps its pixels at the top-left; when shrinking, whatever lies past the
        // new edges is cut off.
        p.drawImage(0, 0, Image());
    }
    box_->resize(size);
    Store(image);
}

double PictureBox::Width() const {
    return PixelsToTwips(Image().width());
}

double PictureBox::Height() const {
    return PixelsToTwips(Image().height());
}

void PictureBox::SetFontSize(double points) {
    box_->setProperty(kFontSize, points);
}

double PictureBox::FontSize() const {
    const QVariant v = box_->property(kFontSize);
    return v.isValid() ? v.toDouble() : kDesignFontSize;
}

double TextWidthTwips(const QString& text, double points) {
    // Measured on a 96-dpi image, so a point size gives the same pixel width as text painted on
    // the picture.
    const QFontMetricsF metrics(BoxFont(points), &MeasureDevice());
    return metrics.horizontalAdvance(text) * kTwipsPerPixel;
}

double PictureBox::TextWidth(const QString& text) const {
    return TextWidthTwips(text, FontSize());
}

void PictureBox::Print(double xTwips, double yTwips, const QString& text) {
    QImage image = Image();
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont font = BoxFont(FontSize());
        p.setFont(font);
        p.setPen(QApplication::palette().color(QPalette::WindowText));
        const QFontMetricsF metrics(font, &image);
        // drawText places the baseline, so the ascent is added to put the text's top at y.
        p.drawText(QPointF(xTwips / kTwipsPerPixel, yTwips / kTwipsPerPixel + metrics.ascent()),
                   text);
    }
    Store(image);
}

void PictureBox::PaintPicture(const QImage& picture, double xTwips, double yTwips) {
    QImage image = Image();
    {
        QPainter p(&image);
        p.drawImage(QPointF(xTwips / kTwipsPerPixel, yTwips / kTwipsPerPixel), picture);
    }
    Store(image);
}

void PictureBox::SavePicture(const QString& path) const {
    if (path.isEmpty()) Fail("Bad file name or number");
    QSaveFile file(path);
    if (!OpenSaveFile(file)) Fail("Path/File access error");
    // Saved as BMP whatever the extension; the file counts as written only when CommitWhole
    // succeeds.
    if (!Image().save(&file, "BMP") || !CommitWhole(file)) Fail("Path/File access error");
}

namespace {
std::optional<QStringList>& ScriptedPrinters() {
    static std::optional<QStringList> names;
    return names;
}
}  // namespace

QStringList InstalledPrinters() {
    // A scripted list, once set, takes the place of the platform's list, also for the check in
    // EndDoc.
    if (ScriptedPrinters()) return *ScriptedPrinters();
    return QPrinterInfo::availablePrinterNames();
}

void ScriptInstalledPrinters(std::optional<QStringList> names) {
    ScriptedPrinters() = std::move(names);
}

PrinterDevice::PrinterDevice(QString deviceName, QString outputFile)
    : device_(std::move(deviceName)), outputFile_(std::move(outputFile)) {}

void PrinterDevice::PaintPicture(const QImage& picture, double xTwips, double yTwips,
                                 double widthTwips, double heightTwips) {
    // Nothing reaches the printer here; the picture and its rectangle wait for EndDoc.
    pictures_.push_back({picture, QRectF(xTwips, yTwips, widthTwips, heightTwips)});
}

void PrinterDevice::EndDoc() {
    QPrinter printer(QPrinter::HighResolution);
    if (!outputFile_.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile_);
    } else {
        const QString name = device_.isEmpty() ? QPrinterInfo::defaultPrinterName() : device_;
        // The printer must appear in InstalledPrinters; with no default printer and no name,
        // printing fails.
        if (name.isEmpty() || !InstalledPrinters().contains(name)) Fail("Printer error");
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);
    }
    // Any value other than 2 prints portrait.
    printer.setPageOrientation(orientation_ == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Copy counts below 1 print one copy.
    printer.setCopyCount(std::max(1, copies_));

    QPainter p;
    if (!p.begin(&printer)) Fail("Printer error");
    // Printer dots per twip, from dots per inch over 1440 twips per inch: at 1200 dpi, 0.833.
    const double perTwip = printer.resolution() / 1440.0;
    // Paper smaller than the placed pictures: shrink them all alike rather than cut them off.
    const QRect paintable = printer.pageLayout().paintRectPixels(printer.resolution());
    double right = 0, bottom = 0;
    for (const Placed& placed : pictures_) {
        right = std::max(right, placed.twips.right() * perTwip);
        bottom = std::max(bottom, placed.twips.bottom() * perTwip);
    }
    double fit = 1.0;
    // One factor for both axes keeps the proportions: pictures reaching 10000 dots right on an
    // 8000-dot-wide area give fit 0.8.
    if (right > paintable.width()) fit = std::min(fit, paintable.width() / right);
    if (bottom > paintable.height()) fit = std::min(fit, paintable.height() / bottom);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Placed& placed : pictures_) {
        const QRectF& t = placed.twips;
        const double s = perTwip * fit;
        p.drawImage(QRectF(t.x() * s, t.y() * s, t.width() * s, t.height() * s), placed.picture);
    }
    if (!p.end()) Fail("Printer error");
    // The next page starts with no pictures.
    pictures_.clear();
}

}  // namespace tv
