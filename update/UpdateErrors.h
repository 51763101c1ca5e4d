#pragma once

#include "platform/ComError.h"

#include <QString>

namespace zrv {

// The errors the update engine raises, with the automation language's numbers and the
// library's name as their source.
namespace UpdateError {
constexpr std::int32_t ObjectNotSet = 91;

inline QString source()
{
    return QStringLiteral("zrv_update");
}
inline ComError objectNotSet()
{
    return ComError(ObjectNotSet, source(),
                    QStringLiteral("Object variable or With block variable not set"));
}
inline ComError typeMismatch()
{
    return ComError(VbError::TypeMismatch, source(), QStringLiteral("Type mismatch"));
}
} // namespace UpdateError

} // namespace zrv
