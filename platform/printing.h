#pragma once
// The print surface and the printer. A picture box keeps what is drawn on it as an image, in
// twips from its top-left corner, so that a later command can print or save that image; the
// printer takes pictures placed in twips and sends them as one page to an installed printer
// or, when a file is named, to a PDF file.
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "vbcontrols.h"

class QWidget;

namespace tv {

// Twips and the screen's pixels, at 96 dots per inch.
int TwipsToPixels(double twips);
double PixelsToTwips(int pixels);
// Width of a text in Arial at that size on the screen, twips.
double TextWidthTwips(const QString& text, double points);

// A picture box over a widget. Its image, back colour and font size live on the widget, so
// every PictureBox made over the same widget sees the same picture. A QLabel shows the image.
class PictureBox {
  public:
    explicit PictureBox(QWidget* box);

    // Fills the whole picture with the colour (&HBBGGRR).
    void SetBackColor(VbColor color);
    VbColor BackColor() const;
    // Shows the current image on the widget.
    void Refresh();
    // Resizes box and picture; what was drawn stays, new area takes the back colour.
    void SetSize(double widthTwips, double heightTwips);
    double Width() const;  // twips
    double Height() const;
    // Arial at this size; 9.75 points until set.
    void SetFontSize(double points);
    double FontSize() const;
    // Text in the window-text colour, its top at y.
    void Print(double xTwips, double yTwips, const QString& text);
    // Width of a text in the box's font, twips.
    double TextWidth(const QString& text) const;
    // A picture at its own size with its top-left corner at (x, y).
    void PaintPicture(const QImage& picture, double xTwips, double yTwips);
    QImage Image() const;
    // Writes the image as a Windows bitmap under exactly that name, whatever its extension.
    // Fails when the file cannot be written; an existing file is replaced only when the new
    // one is written whole.
    void SavePicture(const QString& path) const;

  private:
    void Store(const QImage& image);
    QWidget* box_;
};

// The names of the installed printers, in the platform's order, or those a test named.
QStringList InstalledPrinters();
// Tests: the printers the platform is to list (no value: the platform's own list again).
void ScriptInstalledPrinters(std::optional<QStringList> names);

// One document for a printer: pictures placed in twips from the printable area's top-left,
// sent as one page by EndDoc.
class PrinterDevice {
  public:
    // deviceName: an installed printer ("" = the system's default printer); outputFile: when
    // not empty, the page goes to this PDF file instead.
    PrinterDevice(QString deviceName, QString outputFile);

    QString DeviceName() const { return device_; }
    void SetOrientation(int orientation) { orientation_ = orientation; }  // 1 portrait, 2 landscape
    int Orientation() const { return orientation_; }
    void SetCopies(int copies) { copies_ = copies; }
    int Copies() const { return copies_; }
    void PaintPicture(const QImage& picture, double xTwips, double yTwips, double widthTwips,
                      double heightTwips);
    // Prints the page. Fails when there is no printer to print on or the page is not written.
    void EndDoc();

  private:
    struct Placed {
        QImage picture;
        QRectF twips;
    };
    QString device_;
    QString outputFile_;
    int orientation_ = 1;
    int copies_ = 1;
    std::vector<Placed> pictures_;
};

}  // namespace tv
