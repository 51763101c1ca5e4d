#pragma once

#include <QString>

namespace zrv {

// The debug channel: a line on stderr when ZRV_DEBUG is set, nothing otherwise.
// Callers pass no secret; use redacted() for any text that might hold one.
void trace(const QString& text);
bool traceEnabled();
QString redacted(const QString& secret);

} // namespace zrv
