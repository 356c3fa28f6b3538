#pragma once
// Refusing a second copy of the program: the lock of the user's copies, and the system's process
// list where no lock can be had.
#include <string>

namespace ostrand {

// How many processes one running copy of the program is: it runs as a single process.
constexpr int kProcessesPerCopy = 1;

// True when another copy of this program runs; otherwise this copy takes the program's lock for
// the rest of its life.
bool exe_running();

// The base name of a process's executable file, or "" when it cannot be read.
std::string ExecutableName(const std::string& proc_root, const std::string& pid);

// Counts the processes under proc_root (a /proc tree) whose executable has exactly this base name,
// stopping once the count exceeds stop_above. Processes that end or refuse access are skipped.
int CountProcessesNamed(const std::string& proc_root, const std::string& name, int stop_above);

}  // namespace ostrand
