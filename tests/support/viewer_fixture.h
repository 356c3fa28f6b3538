#pragma once
// A started viewer for window tests: a program folder of its own with the shipped resources,
// the settings and language read, commands registered and the main window loaded offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <vector>

#include "MDIForm1.h"
#include "commands.h"
#include "commondialog.h"
#include "frmDialog.h"
#include "instance.h"
#include "modDefine.h"
#include "msgbox.h"
#include "program_folder.h"
#include "qt_print.h"
#include "test_app.h"

namespace tv::test {

class ViewerTest : public ::testing::Test {
  protected:
    using Setting = ProgramFolder::Setting;
    // Settings written over the defaults before start-up.
    virtual std::vector<Setting> ExtraSettings() const { return {}; }
    // Changes to the program folder after the settings, before start-up.
    virtual void BeforeStart() {}

    void SetUp() override {
        App();
        SetUpSharedState(dir_);
        ASSERT_NO_FATAL_FAILURE(dir_.CopyResources(ExtraSettings()));
        BeforeStart();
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
        main_.reset();
        MDIForm1 = nullptr;
        TearDownSharedState();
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

    ProgramFolder dir_;
    std::unique_ptr<MainForm> main_;
};

}  // namespace tv::test
