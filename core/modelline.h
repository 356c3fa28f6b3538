#pragma once
// The content of a CSV data file of the old storage format once it carries its model line.
#include <QByteArray>

namespace tv {

// The model line, then the old lines in order with their bytes unchanged, every line ending in
// CR LF (a last line without a line end gets one).
QByteArray WithModelLine(const QByteArray& old, const QByteArray& modelLine);

}  // namespace tv
