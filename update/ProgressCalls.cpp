/*
 * Forwards the progress bar's three operations to call(). call() throws an object error when no
 * bar was given, and otherwise invokes the named method through dispatch.
 */
#include "ProgressCalls.h"

#include "UpdateErrors.h"
#include "com/Automation.h"

namespace zrv {

void ProgressCalls::init(int steps) const
{
    call("init", {QVariant(steps)});
}

void ProgressCalls::NextStep() const
{
    call("NextStep");
}

void ProgressCalls::Reset() const
{
    call("Reset");
}

void ProgressCalls::call(const char* name, const QVariantList& args) const
{
    if (!m_bar)
        throw UpdateError::objectNotSet();
    callByName(m_bar.get(), QString::fromLatin1(name), args, DISPATCH_METHOD);
}

} // namespace zrv
