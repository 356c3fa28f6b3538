#pragma once
#include <QString>

namespace tv {

// The language file that LangCode chooses ("" when the code is none of KOR, ENG, CHR).
QString LanguageFile(const QString& code);
// Reads the texts of the chosen language into Lang. A chosen file that is missing or holds no
// text at all gives the Korean texts instead: the Korean file, else the copy built in.
void LoadLanguage();
// What the last LoadLanguage took instead of the chosen file, as a line for the user; empty
// when it read the chosen file.
const QString& LanguageReplacement();

}  // namespace tv
