#pragma once
#include <QString>

#include "vbcontrols.h"

namespace tv {

void RangeToolOff(int n);
void CursorToolOff(int n);
// Makes the installed printer of that device name (trimmed, case ignored) the current one.
void SelectPrinter(const QString& deviceName);
// Leaves the print-preview state of the current set.
void EndPrintPreview();
// Loads a legend icon file beside the program into a picture control; fails when it cannot.
void LoadLegendIcon(VbLabel* image, const QString& fileName);
// The printer that SelectPrinter chose ("" = the system default).
QString CurrentPrinterName();

}  // namespace tv
