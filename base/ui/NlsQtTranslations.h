#pragma once
// Qt's own texts (the stock buttons of message boxes and button boxes, the
// file dialogs) in the language of the language setting: the translations
// the system ships for Qt are loaded for the locale that matches the
// three-letter language code, and loaded again when the language changes.

#include <string>

namespace Quorin {

// The Qt locale name of a three-letter language code ("DEU" gives "de",
// "PTB" gives "pt_BR"); empty for a code without one.
std::string qtLocaleOfLanguage(const std::string& code);

// Replaces the Qt translations installed by an earlier call with those for
// the code; a code without translations (English among them) leaves Qt's own
// English texts. True when translations were loaded.
bool installQtTranslations(const std::string& code);

} // namespace Quorin
