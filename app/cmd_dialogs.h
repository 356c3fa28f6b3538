#pragma once
// The commands that open the display settings and the export's save dialog. (The time search
// is opened by the view commands through ShowDataFind.)

namespace tv {

class MainForm;

void M_DisplaySet_Click();
// Exports the binary data file of the current set to comma-separated text.
void MF_Excel_Click(MainForm& main);
void RegisterDialogCommands();

}  // namespace tv
