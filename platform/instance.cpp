#include "instance.h"

#include <QDir>
#include <QLockFile>
#include <memory>

namespace tv {

bool PrevInstance(const QString& name) {
    static std::unique_ptr<QLockFile> held;
    if (held) return false;
    auto lock = std::make_unique<QLockFile>(QDir::temp().filePath(name + ".instance.lock"));
    lock->setStaleLockTime(0);  // a lock of a dead process is taken over
    if (!lock->tryLock(0)) return true;
    held = std::move(lock);
    return false;
}

}  // namespace tv
