#pragma once

#include <QString>

namespace zrv::setup {

// A text from the dictionary made safe as one file or folder name: the characters
// that no Windows name may hold (control characters, \ / : * ? " < > |) and formatting
// characters (direction marks) are left out, a run of dots becomes one, blanks and
// dots at either end are trimmed, and a device name (CON, NUL, COM1, ...) gets a "_"
// before it. The empty text when nothing is left.
QString safeFileName(const QString& text);

} // namespace zrv::setup
