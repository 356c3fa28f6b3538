/*
 * Tests ProportionalLayout, which records each control's geometry and font against a reference
 * form size in twips and later rescales them to the form's current size. Window builds a 100 by
 * 100 pixel form with a label and a combo box and records them; ResizeTwips turns twips into
 * pixels so the form matches that reference. The checks show that geometry scales per axis, fonts
 * follow the height alone, combo boxes keep their height, and every resize starts from the
 * recorded values, so repeated resizes leave no drift.
 */
#include "layout.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

#include "modDefine.h"
#include "test_app.h"

using namespace tv;

namespace {

// A window whose outer size is the given size in twips.
void ResizeTwips(QWidget& w, float width, float height) {
    // Twips are divided by kTwipsPerPixel and truncated; with 1500 twips being 100 pixels, 3000
    // gives 200.
    w.resize(static_cast<int>(width / kTwipsPerPixel), static_cast<int>(height / kTwipsPerPixel));
}

struct Window {
    // AppFirst is declared first, so the application object exists before the QWidget member is
    // built.
    struct AppFirst {
        AppFirst() { tv::test::App(); }
    } app;
    QWidget form;
    QLabel* label = new QLabel("x", &form);
    QComboBox* combo = new QComboBox(&form);
    ProportionalLayout layout{1500, 1500};  // 100 x 100 pixels
    Window() {
        ResizeTwips(form, 1500, 1500);
        label->setGeometry(10, 20, 30, 40);
        QFont f = label->font();
        f.setPointSizeF(10);
        label->setFont(f);
        combo->setGeometry(50, 50, 40, 22);
        // Records the geometry and the 10-point font set above as the reference for all later
        // scaling.
        layout.SaveSizes(&form, {label, combo});
    }
};

}  // namespace

TEST(LayoutTest, ScalesFromTheRecordedGeometry) {
    Window w;
    ResizeTwips(w.form, 3000, 1500);  // twice as wide
    w.layout.ResizeControls();
    // Width doubled: x goes from 10 to 20 and width from 30 to 60, while y and height stay.
    EXPECT_EQ(w.label->geometry(), QRect(20, 20, 60, 40));
    EXPECT_DOUBLE_EQ(w.label->font().pointSizeF(), 10);  // fonts follow the height only
    ResizeTwips(w.form, 1500, 3000);                     // twice as tall
    w.layout.ResizeControls();
    EXPECT_EQ(w.label->geometry(), QRect(10, 40, 30, 80));
    EXPECT_DOUBLE_EQ(w.label->font().pointSizeF(), 20);
    EXPECT_EQ(w.combo->geometry(), QRect(50, 100, 40, 22));  // combo boxes keep their height
    // Many odd sizes, then the reference size again: nothing accumulates.
    for (int i = 1; i <= 7; ++i) {
        ResizeTwips(w.form, 1500 + 217 * i, 1500 + 133 * i);
        w.layout.ResizeControls();
    }
    ResizeTwips(w.form, 1500, 1500);
    w.layout.ResizeControls();
    EXPECT_EQ(w.label->geometry(), QRect(10, 20, 30, 40));
    EXPECT_DOUBLE_EQ(w.label->font().pointSizeF(), 10);
}

TEST(LayoutTest, AMinimisedWindowKeepsItsControls) {
    Window w;
    w.form.show();
    // After minimising, ResizeControls is expected to leave the controls at their recorded
    // geometry.
    w.form.showMinimized();
    w.layout.ResizeControls();
    EXPECT_EQ(w.label->geometry(), QRect(10, 20, 30, 40));
}

TEST(LayoutTest, ResizingWithoutRecordedSizesLogsAndChangesNothing) {
    tv::test::App();
    QTemporaryDir dir;
    AppPath = dir.path() + "/";
    QWidget form;
    QLabel* label = new QLabel("x", &form);
    label->setGeometry(1, 2, 3, 4);
    ProportionalLayout layout{1500, 1500};
    // Without a SaveSizes call, ResizeControls writes an error line to Tarvello.log under the
    // temporary AppPath instead of moving the label.
    layout.ResizeControls();
    EXPECT_EQ(label->geometry(), QRect(1, 2, 3, 4));
    QFile log(AppPath + "Tarvello.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("frmObject(frmNo).ResizeControls_Err  "));
}
