#pragma once
#include <QString>

namespace tv {

// The language file that LangCode chooses ("" when the code is none of KOR, ENG, CHR).
QString LanguageFile(const QString& code);
// Reads the texts of the chosen language into Lang.
void LoadLanguage();

}  // namespace tv
