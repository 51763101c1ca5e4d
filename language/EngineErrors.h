#pragma once

#include "com/ComError.h"
#include "com/ComTypes.h"

#include <QString>

namespace zrv {

// The component's name: the source of its errors and the title of its message boxes.
inline QString componentName()
{
    return QStringLiteral("zrv_language");
}

// The errors the dictionary service raises, with the automation language's numbers.
namespace EngineError {
constexpr std::int32_t PathNotFound = 76;
constexpr std::int32_t ObjectNotSet = 91;
// INET_E_DOWNLOAD_FAILURE: the dictionary could not be fetched.
constexpr std::int32_t DownloadFailure = hresult(0x800C0008u);

inline ComError raise(std::int32_t number, const QString& description)
{
    return ComError(number, componentName(), description);
}
inline ComError objectNotSet()
{
    return raise(ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
}
inline ComError typeMismatch()
{
    return raise(VbError::TypeMismatch, QStringLiteral("Type mismatch"));
}
} // namespace EngineError

} // namespace zrv
