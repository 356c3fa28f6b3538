#pragma once
// Whether another copy of the program runs: a lock held for the life of this process.
#include <QString>

namespace tv {

// True when another running instance holds the lock of this name; otherwise takes it.
bool PrevInstance(const QString& name);

}  // namespace tv
