/*
 * Formats one log line and appends it, in the system encoding, to the log file in the program
 * folder; if the file cannot be opened, the line is dropped silently.
 */
#include "log.h"

#include <QFile>

#include "codepage.h"
#include "fileaccess.h"
#include "modDefine.h"

namespace tv {

QString LogLine(const QString& message, const QDateTime& when) {
    return "\"" + message + "  " + when.toString("yyyyMMdd HH:mm:ss") + "\"\r\n";
}

void WriteLog(const QString& message) {
    QFile f(AppPath + "Tarvello.log");
    if (!TryOpenForAppending(f)) return;
    f.write(ToSystemBytes(LogLine(message, QDateTime::currentDateTime())));
}

}  // namespace tv
