#include "process_list.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <memory>

#include "instance.h"

namespace ostrand {

namespace {

std::string BaseName(std::string path) {
    // A program file replaced while it runs shows as "name (deleted)".
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.resize(path.size() - deleted.size());
    }
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsPid(const char* name) {
    if (!*name) return false;
    for (const char* p = name; *p; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    }
    return true;
}

}  // namespace

std::string ExecutableName(const std::string& proc_root, const std::string& pid) {
    char target[PATH_MAX];
    const std::string link = proc_root + "/" + pid + "/exe";
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return {};
    return BaseName(std::string(target, static_cast<size_t>(n)));
}

int CountProcessesNamed(const std::string& proc_root, const std::string& name, int stop_above) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(proc_root.c_str()), ::closedir);
    if (!dir) return 0;
    int count = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!IsPid(entry->d_name)) continue;
        if (ExecutableName(proc_root, entry->d_name) != name) continue;
        if (++count > stop_above) break;
    }
    return count;
}

bool exe_running() {
    const std::string own = ExecutableName("/proc", "self");
    // The lock decides: copies started at the same moment each find the other in the process
    // list, but only one of them takes the lock.
    const QString lock = own.empty() ? QStringLiteral("Ostrand") : QString::fromLocal8Bit(own);
    switch (tv::TakeInstanceLock(lock)) {
        case tv::InstanceLock::Taken:
            return false;
        case tv::InstanceLock::HeldByAnother:
            return true;
        case tv::InstanceLock::Unavailable:
            break;  // no folder of the user's own: the process count answers alone
    }
    if (own.empty()) return false;
    return CountProcessesNamed("/proc", own, kProcessesPerCopy) > kProcessesPerCopy;
}

}  // namespace ostrand
