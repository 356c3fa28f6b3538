#pragma once
// Whether another copy of the program runs: a lock held for the life of this process. The lock
// lives in a folder of the user's own, so that the copies of other users and desktops on the
// machine neither block this one nor are blocked by it, and no one else can plant or hold it.
// Plain POSIX and Qt Core: the splitter uses it too.
#include <QString>

namespace tv {

enum class InstanceLock {
    Taken,          // this process holds the lock now (or held it already)
    HeldByAnother,  // a running process of this user holds it
    Unavailable,    // no folder of the user's own, or the lock file cannot be made
};

// Takes the lock of this name unless another running process holds it. The kernel lets go of
// a lock when its process ends, however it ends, so a lock left behind is taken over. Copies
// started together: exactly one takes it.
InstanceLock TakeInstanceLock(const QString& name);

// True when another running instance holds the lock of this name; otherwise takes it. Without
// a lock to be had the answer is false: the program runs rather than be stopped by others.
bool PrevInstance(const QString& name);

// Where the locks live: the folder set here, else XDG_RUNTIME_DIR, else a folder of the user's
// own in the temporary folder (made when missing). Tests give each run its own.
void SetInstanceLockFolder(const QString& folder);
// The folder of the locks, each candidate taken only when it is a real folder (no link) owned
// by this user with mode 0700; "" when the chosen candidate is not.
QString InstanceLockFolder();
// The lock file of this name in that folder; "" without a folder.
QString InstanceLockFile(const QString& name);

}  // namespace tv
