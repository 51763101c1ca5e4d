#pragma once

#include "com/ComError.h"
#include "com/ComTypes.h"

#include <QString>
#include <QStringList>

namespace zrv {

// The errors the update engine raises, with the automation language's numbers and the
// library's name as their source.
namespace UpdateError {
constexpr std::int32_t ObjectNotSet = 91;
// The platform's "the download has failed" (INET_E_DOWNLOAD_FAILURE).
constexpr std::int32_t DownloadFailure = hresult(0x800C0008u);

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
// failures: "name: reason", one for each file of a pass that is not in place.
inline ComError filesNotInstalled(const QStringList& failures)
{
    return ComError(DownloadFailure, source(),
                    QStringLiteral("%1 of the release's files could not be installed:\n  %2")
                        .arg(failures.size())
                        .arg(failures.join(QStringLiteral("\n  "))));
}
// The setup server's descriptor is not proven by the release key: nothing of it is used.
inline ComError descriptorRefused(const QString& reason)
{
    return ComError(DownloadFailure, source(),
                    QStringLiteral("The release is refused: %1.").arg(reason));
}
} // namespace UpdateError

} // namespace zrv
