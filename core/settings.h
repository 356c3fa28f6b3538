#pragma once
// The settings file "SetGraphInfo.ini" beside the viewer.
#include <QString>

namespace tv {

QString SettingsFile();         // AppPath & "SetGraphInfo.ini"
QString DefaultSettingsFile();  // the shipped defaults, AppPath & "SetGraphInfo.default.ini"

// Reads every setting into memory. When the settings file is missing, it is first made from
// the shipped defaults (or, where the folder cannot be written, the defaults are read). A
// settings file that holds not one setting counts as missing: it is kept beside the new one as
// "SetGraphInfo.ini.bak".
void LoadGraphInfo();
// What the last LoadGraphInfo replaced, as a line for the user; empty when it read the file.
const QString& SettingsReplacement();
// Writes section Color from memory.
void SaveGraphInfo();
// One key of the settings file, as the menu commands and dialogs write it; the result of the
// write is ignored, as a settings file that cannot be written changes nothing.
void WriteSetting(const QString& section, const QString& key, const QString& value);

}  // namespace tv
