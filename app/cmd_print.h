#pragma once
// Print preview, print, capture and file information of the current set.
#include <QString>
#include <functional>

namespace tv {

class MainForm;

void MF_Preview_Click(MainForm& main);
void MF_Print_Click(MainForm& main);
void MF_SnippingTool_Click(MainForm& main);
void RegisterPrintCommands();

// How the capture opens its saved picture: the shell's "open" unless a test puts its own
// in place (an empty function restores the shell).
using DocumentOpener = std::function<void(const QString& path)>;
void SetDocumentOpener(DocumentOpener opener);

}  // namespace tv
