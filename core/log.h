#pragma once
#include <QDateTime>
#include <QString>

namespace tv {

// Appends one line to "Tarvello.log" beside the viewer: the message (a failure description
// followed by the caller's place tag), two blanks and the local time stamp, in double quotes.
// Failures while logging are ignored.
void WriteLog(const QString& message);
QString LogLine(const QString& message, const QDateTime& when);

}  // namespace tv
