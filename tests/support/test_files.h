#pragma once
// Whole files for tests: fixtures written from bytes, results read back.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <cstdio>
#include <string>

#include "datetime.h"

namespace tv::test {

// Writes the bytes as the whole file; returns its path.
inline QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

// The file's bytes (empty, with a failure, when it cannot be read).
inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// A CSV data file of the model: its model line, its channel line (";" alone for no tag), then
// n records step seconds apart from start, value v of record r being v * 10 + r % 7.
inline QByteArray DataCsv(const QString& model, const QString& tag, int values, int n,
                          const QDateTime& start, int step) {
    QByteArray bytes = "; " + model.toLatin1() + "\r\n;" +
                       (tag.isEmpty() ? QByteArray() : " " + tag.toLatin1()) + "\r\n";
    for (int r = 0; r < n; ++r) {
        bytes += start.addSecs(qint64{step} * r).toString("yyyy-MM-dd hh:mm:ss").toLatin1();
        for (int v = 1; v <= values; ++v) bytes += "," + QByteArray::number(v * 10 + r % 7);
        bytes += "\r\n";
    }
    return bytes;
}

// A QUL4200 file of n records a second apart from start: record r has PV r, SP 25.0 and
// MV 40. Made with plain formatting, so that files large enough to load for a while are made
// quickly.
inline std::string CountingCsv(DateTime start, int n) {
    std::string text = "; QUL4200\r\n; CH1\r\n";
    text.reserve(static_cast<size_t>(n) * 36);
    char line[96];
    for (int r = 1; r <= n; ++r) {
        const CivilTime c = ToCivil(start + r - 1);
        const int size = snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d,%d,25.0,40\r\n",
                                  c.year, c.month, c.day, c.hour, c.minute, c.second, r);
        text.append(line, static_cast<size_t>(size));
    }
    return text;
}

}  // namespace tv::test
