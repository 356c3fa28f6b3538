#pragma once
// A started viewer for window tests: a program folder of its own with the shipped resources,
// the settings and language read, commands registered and the main window loaded offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "MDIForm1.h"
#include "commands.h"
#include "commondialog.h"
#include "frmDialog.h"
#include "instance.h"
#include "modDefine.h"
#include "msgbox.h"
#include "profile.h"
#include "qt_print.h"
#include "test_app.h"

namespace tv::test {

class ViewerTest : public ::testing::Test {
  protected:
    // Settings written over the defaults before start-up: section, key, value.
    struct Setting {
        const char* section;
        const char* key;
        QString value;
    };
    virtual std::vector<Setting> ExtraSettings() const { return {}; }
    // Changes to the program folder after the settings, before start-up.
    virtual void BeforeStart() {}

    void SetUp() override {
        App();
        ResetSharedState();
        ASSERT_TRUE(dir_.isValid());
        for (const QString& name : QDir(TV_RESOURCES).entryList(QDir::Files))
            QFile::copy(QString(TV_RESOURCES "/") + name, dir_.filePath(name));
        QFile::copy(dir_.filePath("SetGraphInfo.default.ini"), dir_.filePath("SetGraphInfo.ini"));
        for (const Setting& s : ExtraSettings())
            ASSERT_TRUE(WritePrivateProfileString(s.section, s.key, s.value,
                                                  dir_.filePath("SetGraphInfo.ini")));
        BeforeStart();
        RecordMsgBoxes(true);
        SetInstanceLockFolder(dir_.path());  // other viewers on this machine are not this one
        ASSERT_TRUE(frmDialog_Load(dir_.path()));
        static bool registered = false;
        if (!registered) RegisterCommands();
        registered = true;
        main_ = std::make_unique<MainForm>();
        MDIForm1 = main_.get();
        main_->MDIForm_Load();
        main_->show();
    }

    void TearDown() override {
        CommonDialog::StopScript();
        RecordMsgBoxes(false);
        main_.reset();
        MDIForm1 = nullptr;
        ResetSharedState();
    }

    QString Dir() const { return dir_.path() + "/"; }
    MainForm& Main() { return *main_; }
    // The open command with the file dialog answering path ("" = Cancel), and the window's
    // activation after it.
    void Open(const QString& path) {
        CommonDialog::Script({{path}});
        Main().Click("MF_Open");
        QApplication::processEvents();
    }

    QTemporaryDir dir_;
    std::unique_ptr<MainForm> main_;
};

}  // namespace tv::test
