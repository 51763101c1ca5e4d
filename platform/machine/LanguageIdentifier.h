#pragma once

#include <QString>
#include <cstdint>

namespace zrv {

// The Windows language identifier of a POSIX locale name ("de_DE.UTF-8" -> 1031,
// "sv_SE" -> 1053). A language known without its territory gives its main
// identifier; "C", "POSIX", empty and unknown names give English (1033).
std::uint16_t languageIdForLocale(const QString& localeName);

// The locale that decides the user's language on the host: LC_ALL, LC_MESSAGES
// or LANG, the first that is set and not empty.
QString hostLocaleName();

} // namespace zrv
