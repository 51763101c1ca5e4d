#include "LastSignature.h"

#include <QMutexLocker>

namespace zrv::service {

QByteArray LastSignature::sign(const QByteArray& message)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_signature.isEmpty() && m_message == message)
            return m_signature;
    }
    const QByteArray signature = m_signer.sign(message);
    QMutexLocker lock(&m_mutex);
    m_message = message;
    m_signature = signature;
    return signature;
}

} // namespace zrv::service
