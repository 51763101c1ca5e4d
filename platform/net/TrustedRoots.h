#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace zrv {

class Machine;

// The certificate authorities a machine trusts beside the host's own store: the
// roots added to its store as a user adds one to a Windows machine, each under
// HKLM\SOFTWARE\Microsoft\SystemCertificates\ROOT\Certificates\<SHA-1 thumbprint>
// with the certificate's DER bytes as its "Blob". Only public certificates live
// there; nothing here ever turns a check off.
class TrustedRoots
{
public:
    // A file that holds no certificate, or one that is no certificate authority.
    class Refused : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    static QString storeKey();

    // Adds every certificate of a PEM or DER file; returns their thumbprints.
    static QStringList add(Machine& machine, const QByteArray& fileBytes);
    // The added roots as PEM text; empty when there are none.
    static QByteArray pem(Machine& machine);
    // Empty when the chain (the server's certificate first, DER) is valid now for the
    // host as a TLS server, against the host's store and the machine's roots; else why not.
    static QString refusal(Machine& machine, const QList<QByteArray>& chainDer,
                           const QString& host);
};

} // namespace zrv
