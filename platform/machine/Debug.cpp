/*
 * Tracing is on whenever ZRV_DEBUG holds any non-empty value; the variable is read again on every
 * call.
 */
#include "machine/Debug.h"

#include <cstdio>
#include <cstdlib>

namespace zrv {

bool traceEnabled()
{
    const char* flag = std::getenv("ZRV_DEBUG");
    return flag && *flag;
}

void trace(const QString& text)
{
    if (traceEnabled())
        std::fprintf(stderr, "[zrv] %s\n", qUtf8Printable(text));
}

QString redacted(const QString& secret)
{
    return secret.isEmpty() ? QString() : QStringLiteral("<hidden>");
}

} // namespace zrv
