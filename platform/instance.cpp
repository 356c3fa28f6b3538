#include "instance.h"

#include <QDir>
#include <QLockFile>
#include <memory>

namespace tv {
namespace {
QString& LockFolder() {
    static QString folder;
    return folder;
}
}  // namespace

void SetInstanceLockFolder(const QString& folder) { LockFolder() = folder; }

QString InstanceLockFile(const QString& name) {
    const QDir dir = LockFolder().isEmpty() ? QDir::temp() : QDir(LockFolder());
    return dir.filePath(name + ".instance.lock");
}

bool PrevInstance(const QString& name) {
    static std::unique_ptr<QLockFile> held;
    if (held) return false;
    auto lock = std::make_unique<QLockFile>(InstanceLockFile(name));
    lock->setStaleLockTime(0);  // a lock of a dead process is taken over
    if (!lock->tryLock(0)) return true;
    held = std::move(lock);
    return false;
}

}  // namespace tv
