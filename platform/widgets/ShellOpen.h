#pragma once

#include <QString>

namespace zrv {

// The shell's "open" verb, for what the system opens: a web address (http or https)
// goes to the desktop's URL opener, the parameters unused; a program's bare name
// ("outlook.exe", "msimn") is looked up in the machine's App Paths and started as a
// program of the machine with the parameters and the window style, not waited for.
// Anything else (a file path, another scheme, a name not registered) is refused with
// a trace and nothing starts. True when the opener took the address or the program
// started.
bool shellOpen(const QString& file, const QString& parameters, int windowStyle);

} // namespace zrv
