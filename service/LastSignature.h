#pragma once

#include "ReleaseSigner.h"

#include <QByteArray>
#include <QMutex>

namespace zrv::service {

// Signs with the release key, keeping the signature of the bytes signed last: an
// Ed25519 signature depends on nothing but the key and the bytes, so the one kept
// is the one signing afresh would give.
class LastSignature
{
public:
    explicit LastSignature(const ReleaseSigner& signer) : m_signer(signer) {}

    QByteArray sign(const QByteArray& message);

private:
    const ReleaseSigner& m_signer;
    QMutex m_mutex;
    QByteArray m_message;
    QByteArray m_signature;
};

} // namespace zrv::service
