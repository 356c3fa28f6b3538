#pragma once
#include <QString>

namespace tv {

// Switch the current set's time axis to absolute date-time or to time elapsed since the
// first record; each reads the set's file again.
void MT_AbsTime_Click();
void MT_RelaTime_Click();
void RegisterTimeAxisCommands();

// Reads the set's file again with the reader of its kind (".CSV", ".DAT", else LOG).
void ReadSetFileAgain(int k);

}  // namespace tv
