/*
 * Starts the program with the QApplication first, so that the warning box can show; if a copy is
 * already running, it warns and exits with 0, otherwise the window runs the event loop.
 * resource_path prefixes the Qt resource root.
 */
#include "splitter_main.h"

#include <QApplication>

#include "CSVSplitterApp.h"
#include "dialogs.h"
#include "process_list.h"

namespace ostrand {

QString resource_path(const QString& relative_path) {
    return QStringLiteral(":/") + relative_path;
}

int SplitterMain(int argc, char** argv) {
    QApplication app(argc, argv);
    if (exe_running()) {
        ShowMessage(nullptr, BoxIcon::Warning, QString::fromUtf8("중복 실행"),
                    QString::fromUtf8("QUL 운전 데이터 분할 프로그램이 이미 실행 중입니다."));
        return 0;
    }
    CSVSplitterApp window;
    window.show();
    return app.exec();
}

}  // namespace ostrand
