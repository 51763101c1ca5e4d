#pragma once

#include "BuiltDescriptor.h"
#include "FileDigests.h"
#include "HttpMessage.h"
#include "LastSignature.h"
#include "Placeholders.h"
#include "ReleaseSigner.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace zrv::service {

// A folder of files served as they are at each request, so that an edit takes
// effect without a restart. Text files (.xml, .html, .txt) get the profile's host
// names filled in; the release descriptor "oi_setup.xml" at the top of the folder
// also gets the digest of every file it lists, each kept until its file changes,
// and is built again only when its text or one of those digests has changed.
// With a signer, every descriptor "NAME/oi_setup.xml" has "NAME/oi_setup.xml.sig"
// beside it: the Base64 text of the signature over the bytes served for it then.
class PublishedFiles
{
public:
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

    // `urlPrefix`: the URL path that maps to `root` ("/app/zorvainside/").
    // `baseUrl`: the full URL of that prefix, by which descriptor entries name
    // the files; empty for a folder without a descriptor.
    PublishedFiles(const QString& root, const QByteArray& urlPrefix, const QString& baseUrl,
                   const Placeholders& placeholders, const ReleaseSigner* signer = nullptr);

    HttpResponse serve(const HttpRequest& request) const;
    // The bytes a file below the root is served with; nothing when there is none.
    std::optional<QByteArray> content(const QString& relativePath) const;

private:
    // Not empty, not absolute, no "..", "\\" or NUL.
    static bool isPlainRelative(const QString& relativePath);
    // The bytes of a regular file that lies inside the folder, links resolved.
    std::optional<QByteArray> read(const QString& relativePath) const;
    // The same as served: a text file with the host names filled in.
    std::optional<QByteArray> load(const QString& relativePath) const;
    std::optional<QByteArray> digest(const QString& relativePath) const;

    QString m_root;
    QByteArray m_urlPrefix;
    QString m_baseUrl;
    const Placeholders& m_placeholders;
    mutable FileDigests m_digests;
    mutable BuiltDescriptor m_descriptor;
    mutable std::optional<LastSignature> m_signature; // with a signer only
};

} // namespace zrv::service
