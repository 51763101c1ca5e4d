/*
 * Builds the release descriptor from its text by filling in the host names and adding the digest
 * of each URL it lists, and returns the last result again while nothing it was built from has
 * changed. build copies m_last under the mutex, checks it with current, and on a miss builds
 * outside the lock, recording every URL it asked about. Only the store into m_last is locked
 * again, so two requests may build at once, and the one that stores last wins.
 */
#include "BuiltDescriptor.h"

#include <QHash>
#include <QMutexLocker>
#include <algorithm>

namespace zrv::service {

bool BuiltDescriptor::current(const Built& built, const QByteArray& text,
                              const DescriptorDigests::Digest& digest)
{
    // A URL whose digest was missing (nullopt) keeps the result current only while its digest is
    // still missing.
    return built.text == text &&
           std::all_of(built.digests.cbegin(), built.digests.cend(), [&digest](const auto& asked) {
               return digest(asked.first) == asked.second;
           });
}

QByteArray BuiltDescriptor::build(const QByteArray& text, const DescriptorDigests::Digest& digest)
{
    std::shared_ptr<const Built> last;
    {
        QMutexLocker lock(&m_mutex);
        last = m_last;
    }
    // Reads through a shared_ptr copy, so a build that replaces m_last meanwhile cannot free what
    // is being compared.
    if (last && current(*last, text, digest))
        return last->descriptor;
    auto built = std::make_shared<Built>();
    built->text = text;
    // A file listed under several releases is looked at once, so that all its
    // entries get the same digest.
    QHash<QString, std::optional<QByteArray>> asked;
    built->descriptor =
        DescriptorDigests::apply(m_placeholders.fill(text), [&](const QString& url) {
            const auto found = asked.constFind(url);
            if (found != asked.constEnd())
                return *found;
            const std::optional<QByteArray> hex = digest(url);
            asked.insert(url, hex);
            built->digests.append({url, hex});
            return hex;
        });
    const QByteArray descriptor = built->descriptor;
    QMutexLocker lock(&m_mutex);
    m_last = std::move(built);
    return descriptor;
}

} // namespace zrv::service
