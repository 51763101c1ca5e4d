#pragma once

#include <QString>
#include <cstdint>
#include <span>

namespace zrv {

// One row of the language identifier table: four lower-case hexadecimal digits
// (a Windows language identifier or code page) and a dictionary language name.
struct LanguageRow
{
    const char16_t* key;
    const char16_t* name;
};

std::span<const LanguageRow> languageTable();

// getLanguageById: trims langId of spaces and pads it to four characters in the
// caller's variable; the name of its row, "english" for a key that reads as zero,
// else empty.
QString languageById(QString& langId);

// getLocalDefaultLanguage: the upper-cased name of a Windows language identifier.
QString localDefaultLanguage(std::uint16_t languageId);

} // namespace zrv
