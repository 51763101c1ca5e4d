#pragma once

#include "DescriptorDigests.h"
#include "Placeholders.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace zrv::service {

// The release descriptor as last built (host names filled in, digests added), kept
// with all it was built from: the file's text and the digest that each URL it lists
// had; the host names never change. A request gets it again only while the text is
// the same and every one of those digests still is, which is exactly what building
// it afresh would give; anything else builds it anew.
class BuiltDescriptor
{
public:
    explicit BuiltDescriptor(const Placeholders& placeholders) : m_placeholders(placeholders) {}

    QByteArray build(const QByteArray& text, const DescriptorDigests::Digest& digest);

private:
    struct Built
    {
        QByteArray text;
        QList<std::pair<QString, std::optional<QByteArray>>> digests; // each URL once
        QByteArray descriptor;
    };

    static bool current(const Built& built, const QByteArray& text,
                        const DescriptorDigests::Digest& digest);

    const Placeholders& m_placeholders;
    QMutex m_mutex;
    std::shared_ptr<const Built> m_last;
};

} // namespace zrv::service
