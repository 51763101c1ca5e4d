#pragma once

#include "com/ComError.h"

#include <QString>
#include <QTextStream>
#include <cstdint>
#include <exception>

namespace zrv {

// Automation errors by their small number, statuses in the platform's hexadecimal form.
inline QString errorNumberText(std::int32_t number)
{
    if (number >= 0)
        return QString::number(number);
    return QStringLiteral("0x") + QString::number(static_cast<std::uint32_t>(number), 16)
                                      .toUpper()
                                      .rightJustified(8, u'0');
}

// Runs one command of a client tool: 0 on success; 1 when it failed, with the error's
// number and description (or the reason) on err after whatever was already printed.
template <typename Work>
int runReportingFailure(const char* tool, QTextStream& out, QTextStream& err, Work&& work)
{
    try {
        work();
        out.flush();
        return 0;
    } catch (const ComError& error) {
        out.flush();
        err << tool << ": error " << errorNumberText(error.number()) << ": " << error.description()
            << "\n";
    } catch (const std::exception& error) {
        out.flush();
        err << tool << ": " << error.what() << "\n";
    }
    err.flush();
    return 1;
}

} // namespace zrv
