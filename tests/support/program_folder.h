#pragma once
// A program folder of a test's own, and the shared state set up on it: reset, AppPath naming
// the folder and message boxes recorded instead of shown.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <vector>

#include "modDefine.h"
#include "msgbox.h"
#include "profile.h"

namespace tv::test {

class ProgramFolder {
  public:
    // A setting written over the shipped defaults: section, key, value.
    struct Setting {
        const char* section;
        const char* key;
        QString value;
    };

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    // The shipped resources, and the settings file made from the shipped defaults with the
    // settings written over them.
    void CopyResources(const std::vector<Setting>& settings = {}) const {
        ASSERT_TRUE(dir_.isValid());
        for (const QString& name : QDir(TV_RESOURCES).entryList(QDir::Files))
            QFile::copy(QString(TV_RESOURCES "/") + name, dir_.filePath(name));
        const QString ini = dir_.filePath("SetGraphInfo.ini");
        ASSERT_TRUE(QFile::copy(dir_.filePath("SetGraphInfo.default.ini"), ini));
        for (const Setting& s : settings)
            ASSERT_TRUE(WritePrivateProfileString(s.section, s.key, s.value, ini));
    }

  private:
    QTemporaryDir dir_;
};

// The shared state as a start in the folder leaves it, before anything is read.
inline void SetUpSharedState(const ProgramFolder& folder) {
    ResetSharedState();
    AppPath = folder.path() + "/";
    RecordMsgBoxes(true);
}

inline void TearDownSharedState() {
    RecordMsgBoxes(false);
    ResetSharedState();
}

}  // namespace tv::test
