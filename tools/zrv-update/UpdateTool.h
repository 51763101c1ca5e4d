#pragma once

#include "UpdateArguments.h"
#include "com/ComPtr.h"

#include <QTextStream>

namespace zrv {

class TextProgressBar;

// Runs one zrv-update command against VersionEngine, created by class identifier
// through the machine's registry, and calls it by name as a script of the installed
// product would. Results go to out; a failure's number and description go to err.
class UpdateTool
{
public:
    UpdateTool(QTextStream& out, QTextStream& err, TextProgressBar& progress)
        : m_out(out), m_err(err), m_progress(progress)
    {
    }

    // 0 on success, 1 when the call failed.
    int run(const UpdateArguments& arguments);

private:
    void execute(IDispatch* engine, const UpdateArguments& arguments);
    void call(IDispatch* engine, const UpdateArguments& arguments);
    void printResult(const QString& result);
    // Keeps a shown window up until it is closed; without a display prints its text.
    void presentWindow();

    QTextStream& m_out;
    QTextStream& m_err;
    TextProgressBar& m_progress;
};

} // namespace zrv
