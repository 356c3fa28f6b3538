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

// True while an open or a time-axis switch reads a file; a second one does not start then.
bool FileReadRunning();
class FileReadScope {
  public:
    FileReadScope();
    ~FileReadScope();
    FileReadScope(const FileReadScope&) = delete;
    FileReadScope& operator=(const FileReadScope&) = delete;
};

}  // namespace tv
