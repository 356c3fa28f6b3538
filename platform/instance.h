#pragma once
// Whether another copy of the program runs: a lock held for the life of this process.
#include <QString>

namespace tv {

// True when another running instance holds the lock of this name; otherwise takes it.
bool PrevInstance(const QString& name);
// Where the locks live (the temporary folder unless set); tests give each run its own.
void SetInstanceLockFolder(const QString& folder);
QString InstanceLockFile(const QString& name);

}  // namespace tv
