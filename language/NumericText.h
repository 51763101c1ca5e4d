#pragma once

#include <QString>
#include <optional>

namespace zrv {

// A text read as a number the way the automation language converts a string:
// surrounding spaces, an optional sign, digits with an optional fraction and
// exponent (E or D), or "&H"/"&O" for hexadecimal and octal. Nothing when the
// text does not read as a number.
std::optional<double> readNumber(const QString& text);

} // namespace zrv
