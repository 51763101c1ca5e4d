#pragma once

#include "LangArguments.h"

#include <QTextStream>

namespace zrv {

struct IDispatch;

// Runs one zrv-lang command against a LanguageEngine created through the machine's
// registry and called by name, as any client of the installed product calls it.
class LangTool
{
public:
    LangTool(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}

    // 0 on success; 1 when a call failed (its number and description go to err) or the
    // dictionary did not load (the engine's message goes to err).
    int run(const LangArguments& arguments);

private:
    // False when a word was not answered.
    bool execute(const LangArguments& arguments);
    // One line for each key, empty for a key whose text fails; the failure goes to err
    // and the other keys are still answered. False when one failed.
    bool printWords(IDispatch* engine, const QStringList& keys);

    QTextStream& m_out;
    QTextStream& m_err;
};

} // namespace zrv
