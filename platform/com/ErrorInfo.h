#pragma once

#include "com/ComError.h"
#include "com/ComTypes.h"

#include <QString>
#include <optional>

namespace zrv {

// The error information of the calling thread, as a failing method leaves it beside
// the HRESULT it returns.
struct ErrorInfo
{
    QString source;
    QString description;
};

void setErrorInfo(const QString& source, const QString& description);
void clearErrorInfo();
// The thread's error information, cleared by the call.
std::optional<ErrorInfo> takeErrorInfo();

// The platform's text for a status ("Class not registered"), empty when unknown.
QString hresultDescription(HRESULT hr);

// The error a failed status means for the caller: number from the status (an
// automation error number when it carries one), source and description from the
// thread's error information, else the status's own text.
ComError errorFromHresult(HRESULT hr);
// Throws errorFromHresult(hr) when hr is a failure; early-bound callers wrap calls in it.
void throwIfFailed(HRESULT hr);

// The method's side: a failure leaves its error information and returns its status.
HRESULT reportError(const ComError& error);

} // namespace zrv
