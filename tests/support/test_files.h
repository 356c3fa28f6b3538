#pragma once
// Whole files for tests: fixtures written from bytes, results read back.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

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

}  // namespace tv::test
