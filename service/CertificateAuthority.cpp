/*
 * Makes and reads a test certificate authority with GnuTLS and issues server certificates signed
 * by it. Every GnuTLS call reports through one Steps object, which keeps only the first error. A
 * caller goes on while steps.ok() holds and ends with finish, which either writes the error and
 * yields nothing or lets the result be built. Certificates and keys live in unique_ptrs with
 * GnuTLS deleters inside Keys. Those handles are freed on every path, and the authority owns them
 * once it is built.
 */
#include "CertificateAuthority.h"

#include <arpa/inet.h>
#include <array>
#include <cstring>
#include <ctime>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

namespace zrv::service {

namespace {

constexpr const char* ServerAuthOid = "1.3.6.1.5.5.7.3.1"; // GNUTLS_KP_TLS_WWW_SERVER

// Lets unique_ptr free a certificate with the GnuTLS deinit call. A null handle, left by a failed
// init, is never passed to it.
struct CertificateDeleter
{
    void operator()(gnutls_x509_crt_t certificate) const { gnutls_x509_crt_deinit(certificate); }
};
struct KeyDeleter
{
    void operator()(gnutls_x509_privkey_t key) const { gnutls_x509_privkey_deinit(key); }
};
using Certificate = std::unique_ptr<gnutls_x509_crt_int, CertificateDeleter>;
using Key = std::unique_ptr<gnutls_x509_privkey_int, KeyDeleter>;

// Records the first failing call of a sequence; later calls are skipped by `ok()`.
class Steps
{
public:
    explicit Steps(QString* error) : m_error(error) {}
    bool ok() const { return m_failed.isEmpty(); }
    // The call that produced `result` has already run by now; after an earlier failure, only its
    // error is dropped.
    void check(int result, const char* what)
    {
        if (ok() && result < 0)
            m_failed = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                    QString::fromUtf8(gnutls_strerror(result)));
    }
    // Example: "cannot make a test authority: a P-256 key: " followed by the GnuTLS message of the
    // first failing call.
    bool finish(const QString& context)
    {
        if (!ok() && m_error)
            *m_error = context + QStringLiteral(": ") + m_failed;
        return ok();
    }

private:
    QString* m_error;
    QString m_failed;
};

// Wraps the bytes without copying them, so the QByteArray must outlive the datum. The const_cast
// only satisfies the datum's non-const pointer, and the calls here take the datum as const.
gnutls_datum_t datum(const QByteArray& bytes)
{
    return {reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData())),
            unsigned(bytes.size())};
}

// Copies the buffer that GnuTLS allocated, frees it, and clears the datum so the same datum can
// take the next export, as in issue.
QByteArray take(gnutls_datum_t& data)
{
    QByteArray bytes(reinterpret_cast<const char*>(data.data), qsizetype(data.size));
    gnutls_free(data.data);
    data = {nullptr, 0};
    return bytes;
}

// If init fails, the Key holds null and generation is skipped. The caller sees the failure through
// steps.
Key newKey(Steps& steps)
{
    gnutls_x509_privkey_t raw = nullptr;
    steps.check(gnutls_x509_privkey_init(&raw), "a key");
    Key key(raw);
    if (steps.ok())
        steps.check(gnutls_x509_privkey_generate(
                        raw, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0),
                    "a P-256 key");
    return key;
}

Certificate newCertificate(Steps& steps)
{
    gnutls_x509_crt_t raw = nullptr;
    steps.check(gnutls_x509_crt_init(&raw), "a certificate");
    return Certificate(raw);
}

// The fields every certificate of the authority shares: version, a random positive
// serial, validity, the key and its identifier.
void setCommonFields(Steps& steps, gnutls_x509_crt_t certificate, gnutls_x509_privkey_t key,
                     const QDateTime& notBefore, const QDateTime& notAfter)
{
    // Clearing the top bit keeps the DER integer positive, and setting bit 0 of the first byte
    // keeps that byte non-zero, so the serial encodes in all 16 bytes. Examples: 0xF3 becomes
    // 0x73, and 0x00 or 0x80 becomes 0x01.
    std::array<unsigned char, 16> serial{};
    steps.check(gnutls_rnd(GNUTLS_RND_NONCE, serial.data(), serial.size()), "a serial number");
    serial[0] = (serial[0] & 0x7f) | 0x01; // positive, and of full length
    // Version 3 is needed for the extensions that are set below.
    steps.check(gnutls_x509_crt_set_version(certificate, 3), "the version");
    steps.check(gnutls_x509_crt_set_serial(certificate, serial.data(), serial.size()),
                "the serial number");
    steps.check(
        gnutls_x509_crt_set_activation_time(certificate, time_t(notBefore.toSecsSinceEpoch())),
        "the start of validity");
    steps.check(
        gnutls_x509_crt_set_expiration_time(certificate, time_t(notAfter.toSecsSinceEpoch())),
        "the end of validity");
    steps.check(gnutls_x509_crt_set_key(certificate, key), "the public key");
    // The identifier comes from the public key just set, as a SHA-1 hash. idSize is passed in as
    // the buffer size and comes back as the identifier's real length, so it is used only if the
    // call succeeded.
    std::array<unsigned char, 64> id{};
    size_t idSize = id.size();
    steps.check(gnutls_x509_crt_get_key_id(certificate, GNUTLS_KEYID_USE_SHA1, id.data(), &idSize),
                "the key identifier");
    if (steps.ok())
        steps.check(gnutls_x509_crt_set_subject_key_id(certificate, id.data(), idSize),
                    "the subject key identifier");
}

void setCommonName(Steps& steps, gnutls_x509_crt_t certificate, const QByteArray& name)
{
    steps.check(gnutls_x509_crt_set_dn_by_oid(certificate, GNUTLS_OID_X520_COMMON_NAME, 0,
                                              name.constData(), unsigned(name.size())),
                "the common name");
}

} // namespace

// The authority's own certificate and the private key that signs with it.
struct CertificateAuthority::Keys
{
    Certificate certificate;
    Key key;
};

CertificateAuthority::CertificateAuthority(std::unique_ptr<Keys> keys) : m_keys(std::move(keys)) {}
CertificateAuthority::CertificateAuthority(CertificateAuthority&&) noexcept = default;
CertificateAuthority& CertificateAuthority::operator=(CertificateAuthority&&) noexcept = default;
CertificateAuthority::~CertificateAuthority() = default;

// The key is made first, and the certificate is filled only if the key and both handles exist.
std::optional<CertificateAuthority> CertificateAuthority::create(QString* error)
{
    Steps steps(error);
    auto keys = std::make_unique<Keys>();
    keys->key = newKey(steps);
    keys->certificate = newCertificate(steps);
    gnutls_x509_crt_t certificate = keys->certificate.get();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (steps.ok()) {
        // Starting an hour back means a client whose clock is up to an hour slow still finds the
        // authority valid.
        setCommonFields(steps, certificate, keys->key.get(), now.addSecs(-3600), now.addYears(10));
        // A name of its own: a client that trusts another data folder's authority must
        // find no issuer for this one's certificates, not a signature that fails.
        std::array<unsigned char, 4> tag{};
        steps.check(gnutls_rnd(GNUTLS_RND_NONCE, tag.data(), tag.size()), "a name");
        // Four random bytes turn into eight upper-case hex digits; bytes 1a 2b 3c 4d, for example,
        // give the suffix "1A2B3C4D".
        setCommonName(steps, certificate,
                      "Zorva Service Test Authority " +
                          QByteArray(reinterpret_cast<const char*>(tag.data()), tag.size())
                              .toHex()
                              .toUpper());
        steps.check(gnutls_x509_crt_set_dn_by_oid(certificate, GNUTLS_OID_X520_ORGANIZATION_NAME, 0,
                                                  "Zorva service (tests only)", 26),
                    "the organisation");
        // CA true, with no limit on path length.
        steps.check(gnutls_x509_crt_set_basic_constraints(certificate, 1, -1),
                    "the basic constraints");
        steps.check(gnutls_x509_crt_set_key_usage(certificate,
                                                  GNUTLS_KEY_KEY_CERT_SIGN | GNUTLS_KEY_CRL_SIGN),
                    "the key usage");
        // The certificate is signed with its own key, so its issuer name is its own subject name.
        steps.check(
            gnutls_x509_crt_sign2(certificate, certificate, keys->key.get(), GNUTLS_DIG_SHA256, 0),
            "the signature");
    }
    if (!steps.finish(QStringLiteral("cannot make a test authority")))
        return std::nullopt;
    return CertificateAuthority(std::move(keys));
}

// Fails unless both PEM texts parse, the key is unencrypted and matches the certificate, and the
// certificate is marked as an authority.
std::optional<CertificateAuthority> CertificateAuthority::fromPem(const QByteArray& certificatePem,
                                                                  const QByteArray& keyPem,
                                                                  QString* error)
{
    Steps steps(error);
    auto keys = std::make_unique<Keys>();
    keys->certificate = newCertificate(steps);
    // The key is not made through newKey, which would generate a fresh one, but is initialised
    // empty and filled by the import.
    gnutls_x509_privkey_t rawKey = nullptr;
    steps.check(gnutls_x509_privkey_init(&rawKey), "a key");
    keys->key.reset(rawKey);
    const gnutls_datum_t certificateData = datum(certificatePem);
    const gnutls_datum_t keyData = datum(keyPem);
    if (steps.ok()) {
        steps.check(
            gnutls_x509_crt_import(keys->certificate.get(), &certificateData, GNUTLS_X509_FMT_PEM),
            "the certificate");
        steps.check(gnutls_x509_privkey_import2(rawKey, &keyData, GNUTLS_X509_FMT_PEM, nullptr,
                                                GNUTLS_PKCS_PLAIN),
                    "the key");
    }
    // The key must be the one the certificate names.
    std::array<unsigned char, 64> certificateId{}, keyId{};
    size_t certificateIdSize = certificateId.size(), keyIdSize = keyId.size();
    if (steps.ok()) {
        // Both sides are hashed from the public key with SHA-256, so equal identifiers mean the
        // private key belongs to the certificate.
        steps.check(gnutls_x509_crt_get_key_id(keys->certificate.get(), GNUTLS_KEYID_USE_SHA256,
                                               certificateId.data(), &certificateIdSize),
                    "the certificate's key");
        steps.check(gnutls_x509_privkey_get_key_id(rawKey, GNUTLS_KEYID_USE_SHA256, keyId.data(),
                                                   &keyIdSize),
                    "the key's identifier");
        if (steps.ok() && (certificateIdSize != keyIdSize ||
                           std::memcmp(certificateId.data(), keyId.data(), keyIdSize) != 0))
            steps.check(GNUTLS_E_CERTIFICATE_KEY_MISMATCH, "the key");
        unsigned isAuthority = 0;
        // Fails both when the basic constraints cannot be read and when they say CA false.
        if (steps.ok() && (gnutls_x509_crt_get_basic_constraints(keys->certificate.get(), nullptr,
                                                                 &isAuthority, nullptr) < 0 ||
                           !isAuthority))
            steps.check(GNUTLS_E_CONSTRAINT_ERROR, "the certificate is no authority's");
    }
    if (!steps.finish(QStringLiteral("cannot read the test authority")))
        return std::nullopt;
    return CertificateAuthority(std::move(keys));
}

// Returns empty bytes if the export fails.
QByteArray CertificateAuthority::certificatePem() const
{
    gnutls_datum_t out{};
    if (gnutls_x509_crt_export2(m_keys->certificate.get(), GNUTLS_X509_FMT_PEM, &out) < 0)
        return {};
    return take(out);
}

// Unencrypted PKCS #8, or empty bytes if the export fails.
QByteArray CertificateAuthority::keyPem() const
{
    gnutls_datum_t out{};
    if (gnutls_x509_privkey_export2_pkcs8(m_keys->key.get(), GNUTLS_X509_FMT_PEM, nullptr,
                                          GNUTLS_PKCS_PLAIN, &out) < 0)
        return {};
    return take(out);
}

std::optional<IssuedCertificate> CertificateAuthority::issue(const QStringList& dnsNames,
                                                             const QDateTime& notBefore,
                                                             const QDateTime& notAfter,
                                                             QString* error) const
{
    Steps steps(error);
    // An empty list fails at once with "no host name", and no key or certificate is made.
    if (dnsNames.isEmpty())
        steps.check(GNUTLS_E_INVALID_REQUEST, "no host name");
    // Each issued certificate gets its own new key, and that key is returned with it.
    const Key key = steps.ok() ? newKey(steps) : Key();
    const Certificate certificate = steps.ok() ? newCertificate(steps) : Certificate();
    if (steps.ok()) {
        gnutls_x509_crt_t raw = certificate.get();
        setCommonFields(steps, raw, key.get(), notBefore, notAfter);
        setCommonName(steps, raw, dnsNames.first().toLatin1());
        for (const QString& name : dnsNames) {
            const QByteArray ascii = name.toLatin1();
            // Clients match an address only against the addresses a certificate names.
            std::array<unsigned char, 16> address{};
            const bool v4 = inet_pton(AF_INET, ascii.constData(), address.data()) == 1;
            const bool v6 = !v4 && inet_pton(AF_INET6, ascii.constData(), address.data()) == 1;
            if (v4 || v6)
                steps.check(gnutls_x509_crt_set_subject_alt_name(raw, GNUTLS_SAN_IPADDRESS,
                                                                 address.data(), v4 ? 4 : 16,
                                                                 GNUTLS_FSAN_APPEND),
                            "an address");
            else
                steps.check(gnutls_x509_crt_set_subject_alt_name(
                                raw, GNUTLS_SAN_DNSNAME, ascii.constData(), unsigned(ascii.size()),
                                GNUTLS_FSAN_APPEND),
                            "a host name");
        }
        // CA false: the certificate cannot sign others.
        steps.check(gnutls_x509_crt_set_basic_constraints(raw, 0, -1), "the basic constraints");
        steps.check(gnutls_x509_crt_set_key_usage(raw, GNUTLS_KEY_DIGITAL_SIGNATURE),
                    "the key usage");
        // The 1 makes the extended key usage critical.
        steps.check(gnutls_x509_crt_set_key_purpose_oid(raw, ServerAuthOid, 1),
                    "the extended key usage");
        // The issuer name and signature come from the authority's certificate and key.
        steps.check(gnutls_x509_crt_sign2(raw, m_keys->certificate.get(), m_keys->key.get(),
                                          GNUTLS_DIG_SHA256, 0),
                    "the signature");
    }
    IssuedCertificate issued;
    gnutls_datum_t out{};
    // `out` is reused for the key because take cleared it. Both texts are kept only if every step
    // succeeded; otherwise the whole result is nullopt.
    if (steps.ok()) {
        steps.check(gnutls_x509_crt_export2(certificate.get(), GNUTLS_X509_FMT_PEM, &out),
                    "the certificate's text");
        if (steps.ok())
            issued.certificatePem = take(out);
        steps.check(gnutls_x509_privkey_export2_pkcs8(key.get(), GNUTLS_X509_FMT_PEM, nullptr,
                                                      GNUTLS_PKCS_PLAIN, &out),
                    "the key's text");
        if (steps.ok())
            issued.keyPem = take(out);
    }
    if (!steps.finish(QStringLiteral("cannot issue a server certificate")))
        return std::nullopt;
    return issued;
}

std::optional<IssuedCertificate> CertificateAuthority::issue(const QStringList& dnsNames,
                                                             QString* error) const
{
    // Starting an hour back lets a client whose clock is up to an hour slow accept the
    // certificate.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return issue(dnsNames, now.addSecs(-3600), now.addYears(1), error);
}

} // namespace zrv::service
