#pragma once
#include <QString>

namespace ostrand {

// Start-up: refuse a second copy, else show the window and run until it is closed.
int SplitterMain(int argc, char** argv);

// The full path of a file packed with the program (its resources).
QString resource_path(const QString& relative_path);

}  // namespace ostrand
