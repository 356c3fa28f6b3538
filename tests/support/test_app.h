#pragma once
// The one QApplication of a test program, offscreen unless the environment says otherwise.
#include <QApplication>

namespace tv::test {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "tv-test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace tv::test
