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
    static QString heldPath;
    const QString path = InstanceLockFile(name);
    if (held && heldPath == path) return false;
    held.reset();  // the lock folder changed: the question is asked of the new one
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);  // a lock of a dead process is taken over
    if (!lock->tryLock(0)) return true;
    held = std::move(lock);
    heldPath = path;
    return false;
}

}  // namespace tv
