#include "config/CredentialText.h"

#include "clsCryptoAPI.h"
#include "config/MachineKey.h"
#include "machine/AnsiCodePage.h"
#include "machine/Debug.h"

#include <QRandomGenerator>

namespace zrv::setup {
namespace {

constexpr qsizetype SessionKeyLength = 16;

// Characters of ANSI codes 1 to 255 from the operating system's random source.
QString newSessionKey()
{
    QString key;
    for (qsizetype i = 0; i < SessionKeyLength; ++i)
        key +=
            ansi::charOf(static_cast<unsigned char>(QRandomGenerator::system()->bounded(1, 256)));
    return key;
}

} // namespace

QString protectCredential(const QString& plainText)
{
    clsCryptoAPI crypto;
    const QString sessionKey = newSessionKey();
    return crypto.base64_encode(
        crypto.RC4(sessionKey + crypto.RC4(plainText, sessionKey), machineKey()));
}

QString revealCredential(const QString& credentialText)
{
    clsCryptoAPI crypto;
    const QString outer = crypto.base64_decode(credentialText);
    if (outer.size() < SessionKeyLength) {
        trace(QStringLiteral("a stored credential is too short to reveal"));
        return {};
    }
    const QString inner = crypto.RC4(outer, machineKey());
    return crypto.RC4(inner.mid(SessionKeyLength), inner.left(SessionKeyLength));
}

} // namespace zrv::setup
