/*
 * Drives CommonDialog's open dialog as a user would: a zero-delay timer queued before ShowOpen
 * finds the shown QFileDialog, picks a file and accepts it. The test checks that OnChosen hears
 * the choice while the dialog is still visible and that FileName holds it. It then waits for the
 * closed dialog to be deleted. A second ShowOpen, cancelled the same way, must leave both FileName
 * and the reported name empty.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "commondialog.h"
#include "test_app.h"

namespace tv {
namespace {

TEST(CommonDialogTest, TheOpenDialogTellsTheChoiceBeforeItClosesAndGoesAMomentAfter) {
    test::App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("a.csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; QUL4500\r\n");
    }
    QWidget owner;
    CommonDialog dialog(&owner);
    dialog.InitDir = dir.path();
    // Filter alternates display text and pattern, separated by "|"; FilterIndex 2 selects the
    // second pair, "Data Files (*.csv)".
    dialog.Filter = "All Files (*.*) |*.*|Data Files (*.csv)|*.csv";
    dialog.FilterIndex = 2;
    QString told;
    bool shownWhenTold = false;
    dialog.OnChosen = [&](const QString& chosen) {
        told = chosen;
        const auto* shown = owner.findChild<QFileDialog*>();
        shownWhenTold = shown && shown->isVisible();
    };
    // The user types the name and presses Enter.
    QTimer::singleShot(0, &owner, [&] {
        auto* shown = owner.findChild<QFileDialog*>();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->selectedNameFilter(), "Data Files (*.csv)");
        shown->selectFile(path);
        static_cast<QDialog*>(shown)->accept();  // as Enter does
    });
    // The timer can only fire inside ShowOpen's own event handling, so it runs while the dialog is
    // on screen.
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName, path);
    EXPECT_EQ(told, path);
    EXPECT_TRUE(shownWhenTold);

    // Closed, and gone once its moment has passed, with nothing left behind.
    QPointer<QFileDialog> kept = owner.findChild<QFileDialog*>();
    ASSERT_FALSE(kept.isNull());
    EXPECT_FALSE(kept->isVisible());
    QElapsedTimer waited;
    waited.start();
    // The dialog is deleted later rather than at close, so events and deferred deletions are
    // pumped for up to five seconds until the QPointer becomes null.
    while (!kept.isNull() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(10);
    }
    EXPECT_TRUE(kept.isNull());

    // A cancelled dialog tells nothing.
    told.clear();
    QTimer::singleShot(0, &owner, [&] {
        // Only the visible dialog is the one ShowOpen is waiting on; rejecting it cancels the
        // choice.
        for (auto* shown : owner.findChildren<QFileDialog*>())
            if (shown->isVisible()) shown->reject();
    });
    dialog.ShowOpen();
    EXPECT_TRUE(dialog.FileName.isEmpty());
    EXPECT_TRUE(told.isEmpty());
}

}  // namespace
}  // namespace tv
