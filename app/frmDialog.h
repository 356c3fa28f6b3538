#pragma once
#include <QString>

namespace tv {

// The start-up sequence: program folder, settings, language, the single-instance check.
// Returns false when another instance runs (after its message); the program then ends.
bool frmDialog_Load(const QString& programFolder);

}  // namespace tv
