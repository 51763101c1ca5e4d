#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace zrv::service {

// A certificate and its private key, both as PEM text (the key unencrypted, PKCS #8).
struct IssuedCertificate
{
    QByteArray certificatePem;
    QByteArray keyPem;
};

// The service's own test authority: a self-signed CA certificate that a machine trusts
// only when told to, and the server certificates it issues (ECDSA P-256, SHA-256,
// serverAuth). Tests make one in memory to get certificates that expired, name another
// host or come from an authority nobody trusts.
class CertificateAuthority
{
public:
    // A fresh authority, valid from an hour ago for ten years.
    static std::optional<CertificateAuthority> create(QString* error);
    static std::optional<CertificateAuthority> fromPem(const QByteArray& certificatePem,
                                                       const QByteArray& keyPem, QString* error);

    CertificateAuthority(CertificateAuthority&&) noexcept;
    CertificateAuthority& operator=(CertificateAuthority&&) noexcept;
    ~CertificateAuthority();

    QByteArray certificatePem() const;
    QByteArray keyPem() const;

    // A server certificate for the DNS names (the first one also its common name; an IP
    // address goes in as one) with a new key, valid in [notBefore, notAfter].
    std::optional<IssuedCertificate> issue(const QStringList& dnsNames, const QDateTime& notBefore,
                                           const QDateTime& notAfter, QString* error) const;
    // Valid from an hour ago for a year.
    std::optional<IssuedCertificate> issue(const QStringList& dnsNames, QString* error) const;

private:
    struct Keys;
    explicit CertificateAuthority(std::unique_ptr<Keys> keys);

    std::unique_ptr<Keys> m_keys;
};

} // namespace zrv::service
