#pragma once
// The open command: choose a data file, pick the window set for it, read its header and load it.
#include <QByteArray>
#include <QString>

namespace tv {

class MainForm;

void MF_Open_Click(MainForm& main);
void RegisterOpenCommand();

// A header line as a field of 40 characters: cut to 40 bytes of the code page (never inside a
// character) and padded with blanks.
QString HeaderField(const QByteArray& lineBytes);
// Blanks (only) removed from both ends, as the header rules trim.
QString TrimBlanks(const QString& text);
// The model code of a CSV model line: characters 3 to 9 of the trimmed, upper-cased line.
QString CsvModelCode(const QString& line1);
// The channel tag of a CSV channel tag line, for the two-channel and three-channel families.
QString CsvChannelTag(const QString& line2, bool threeChannel);
// The channel number: the digit that ends the trimmed, upper-cased text (0 when none).
int ChannelNumberOf(const QString& text);
// The model code of a LOG model field: the text between "[" and the first "]"; fails when the
// field has no "]" where a code could end.
QString LogModelCode(const QString& field);

}  // namespace tv
