/*
 * Keeps one optional error record per thread and converts between it, HRESULTs and ComError. A
 * failing method calls reportError to leave source and description beside its status. The caller's
 * throwIfFailed or errorFromHresult takes that record, clearing it, and builds a ComError, falling
 * back to the table text or a hex message when no description was left.
 */
#include "com/ErrorInfo.h"

#include <utility>

namespace zrv {

namespace {

// thread_local, so the failures reported on one thread never show up on another.
thread_local std::optional<ErrorInfo> threadErrorInfo;

struct StatusText
{
    HRESULT status;
    const char* text;
};

constexpr StatusText statusTexts[] = {
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_FAIL, "Unspecified error"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_INVALIDARG, "The parameter is incorrect."},
    {E_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
    {DISP_E_UNKNOWNINTERFACE, "Unknown interface."},
    {DISP_E_MEMBERNOTFOUND, "Member not found."},
    {DISP_E_PARAMNOTFOUND, "Parameter not found."},
    {DISP_E_TYPEMISMATCH, "Type mismatch."},
    {DISP_E_UNKNOWNNAME, "Unknown name."},
    {DISP_E_NONAMEDARGS, "No named arguments."},
    {DISP_E_EXCEPTION, "Exception occurred."},
    {DISP_E_OVERFLOW, "Out of present range."},
    {DISP_E_BADINDEX, "Invalid index."},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters."},
    {RPC_E_DISCONNECTED, "The object invoked has disconnected from its clients."},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
    {REGDB_E_CLASSNOTREG, "Class not registered"},
    {SELFREG_E_TYPELIB, "Could not register the type library."},
    {SELFREG_E_CLASS, "Could not register the class."},
    {CO_E_CLASSSTRING, "Invalid class string"},
    {HRESULT_MOD_NOT_FOUND, "The specified module could not be found."},
    {HRESULT_PROC_NOT_FOUND, "The specified procedure could not be found."},
};

} // namespace

void setErrorInfo(const QString& source, const QString& description)
{
    threadErrorInfo = ErrorInfo{source, description};
}

void clearErrorInfo()
{
    threadErrorInfo.reset();
}

std::optional<ErrorInfo> takeErrorInfo()
{
    // exchange both reads and clears, so one failure's record cannot be picked up again by a later
    // status.
    return std::exchange(threadErrorInfo, std::nullopt);
}

QString hresultDescription(HRESULT hr)
{
    for (const StatusText& entry : statusTexts)
        if (entry.status == hr)
            return QString::fromLatin1(entry.text);
    return {};
}

ComError errorFromHresult(HRESULT hr)
{
    const std::optional<ErrorInfo> info = takeErrorInfo();
    // A record with an empty description is not used for the text, but its source still carries
    // into the fallback below.
    if (info && !info->description.isEmpty())
        return ComError(errorNumberFromHresult(hr), info->source, info->description);
    QString text = hresultDescription(hr);
    if (text.isEmpty())
        text = QStringLiteral("Automation error 0x%1")
                   .arg(static_cast<std::uint32_t>(hr), 8, 16, QLatin1Char('0'));
    return ComError(errorNumberFromHresult(hr), info ? info->source : QString(), text);
}

void throwIfFailed(HRESULT hr)
{
    if (FAILED(hr))
        throw errorFromHresult(hr);
    // Success also clears the record, so a stale one cannot attach itself to a later failure.
    clearErrorInfo();
}

HRESULT reportError(const ComError& error)
{
    setErrorInfo(error.source(), error.description());
    // Number 9 becomes 0x800A0009, while 0 or a positive number above 0xFFFF passes through as a
    // non-failure and is replaced by E_FAIL below.
    const HRESULT hr = hresultFromErrorNumber(error.number());
    return FAILED(hr) ? hr : E_FAIL; // a failure never reads as success
}

} // namespace zrv
