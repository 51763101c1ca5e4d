#pragma once

#include "LangArguments.h"

#include <QTextStream>

namespace zrv {

// Runs one zrv-lang command against a LanguageEngine created through the machine's
// registry and called by name, as any client of the installed product calls it.
class LangTool
{
public:
    LangTool(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}

    // 0 on success; 1 when a call failed (its number and description go to err).
    int run(const LangArguments& arguments);

private:
    void execute(const LangArguments& arguments);

    QTextStream& m_out;
    QTextStream& m_err;
};

} // namespace zrv
