#include "FileDigest.h"

#include <QFile>
#include <nettle/sha2.h>

namespace zrv {

QString sha256OfFile(const std::filesystem::path& file)
{
    QFile input(QString::fromStdString(file.string()));
    if (!input.open(QIODevice::ReadOnly))
        return {};
    sha256_ctx context;
    sha256_init(&context);
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = input.read(buffer, sizeof buffer);
        if (read < 0)
            return {};
        if (read == 0)
            break;
        sha256_update(&context, static_cast<size_t>(read),
                      reinterpret_cast<const uint8_t*>(buffer));
    }
    QByteArray digest(SHA256_DIGEST_SIZE, Qt::Uninitialized);
    sha256_digest(&context, SHA256_DIGEST_SIZE, reinterpret_cast<uint8_t*>(digest.data()));
    return QString::fromLatin1(digest.toHex());
}

} // namespace zrv
