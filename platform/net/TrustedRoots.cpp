/*
 * Imports certificate-authority files through GnuTLS, stores each certificate's DER bytes in the
 * machine's registry under the root store key, one subkey per uppercase hex SHA-1 thumbprint
 * holding a Blob value, and turns that store back into PEM text. add() checks every certificate of
 * a file before writing any, so one certificate that is not a CA makes the whole file refused.
 * refusal() verifies a server's chain and host name against the system trust plus the stored
 * roots, returning an empty string when accepted and a reason otherwise. pem() needs only the
 * registry, not GnuTLS.
 */
#include "net/TrustedRoots.h"

#include "machine/LazyLibrary.h"
#include "machine/Machine.h"
#include "net/GnuTlsApi.h"
#include "registry/RegistryStore.h"

#include <memory>
#include <vector>

namespace zrv {
namespace {

// The registry value under each thumbprint key that holds the DER bytes; pem() reads back only
// this value.
const QString BlobName = QStringLiteral("Blob");

struct CertificateDeleter
{
    void operator()(gnutls_x509_crt_t certificate) const
    {
        libgnutls().x509_crt_deinit(certificate);
    }
};
using Certificate = std::unique_ptr<std::remove_pointer_t<gnutls_x509_crt_t>, CertificateDeleter>;

struct TrustListDeleter
{
    void operator()(gnutls_x509_trust_list_t list) const
    {
        // The 1 makes GnuTLS also release the certificates that were added to the list.
        libgnutls().x509_trust_list_deinit(list, 1);
    }
};
using TrustList =
    std::unique_ptr<std::remove_pointer_t<gnutls_x509_trust_list_t>, TrustListDeleter>;

gnutls_datum_t datumOf(const QByteArray& bytes)
{
    // Borrows the bytes without copying, so the datum is valid only while bytes lives unchanged.
    return {reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData())),
            static_cast<unsigned int>(bytes.size())};
}

QByteArray takeDatum(gnutls_datum_t& datum)
{
    // Copies the bytes GnuTLS allocated, frees them with its own deallocator and clears the
    // pointer so they cannot be freed twice.
    QByteArray bytes(reinterpret_cast<const char*>(datum.data), static_cast<qsizetype>(datum.size));
    (*libgnutls().free)(datum.data);
    datum.data = nullptr;
    return bytes;
}

// Every certificate of a PEM text, or the one certificate of DER bytes.
std::vector<Certificate> readCertificates(const QByteArray& bytes)
{
    std::vector<Certificate> certificates;
    const gnutls_datum_t datum = datumOf(bytes);
    // Any PEM armour marker selects PEM parsing; everything else is tried as one DER certificate.
    if (bytes.contains("-----BEGIN")) {
        gnutls_x509_crt_t* list = nullptr;
        unsigned int count = 0;
        if (libgnutls().x509_crt_list_import2(&list, &count, &datum, GNUTLS_X509_FMT_PEM, 0) < 0)
            return {};
        for (unsigned int i = 0; i < count; ++i)
            certificates.emplace_back(list[i]);
        (*libgnutls().free)(list);
        return certificates;
    }
    gnutls_x509_crt_t one = nullptr;
    libgnutls().x509_crt_init(&one);
    // Wrapped before the import so the handle is released on every path, including a failed
    // import.
    Certificate certificate(one);
    if (libgnutls().x509_crt_import(one, &datum, GNUTLS_X509_FMT_DER) >= 0)
        certificates.push_back(std::move(certificate));
    return certificates;
}

QString thumbprintOf(gnutls_x509_crt_t certificate)
{
    // A SHA-1 digest is 20 bytes, giving a 40-character thumbprint; for example bytes 0x0a 0xff
    // become "0AFF".
    unsigned char digest[20];
    size_t size = sizeof digest;
    libgnutls().x509_crt_get_fingerprint(certificate, GNUTLS_DIG_SHA1, digest, &size);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), qsizetype(size)).toHex().toUpper());
}

QString subjectOf(gnutls_x509_crt_t certificate)
{
    gnutls_datum_t name{};
    // Used only in refusal messages, so a failure gives placeholder text instead of an error.
    if (libgnutls().x509_crt_get_dn3(certificate, &name, 0) < 0)
        return QStringLiteral("(no subject)");
    return QString::fromUtf8(takeDatum(name));
}

QByteArray derOf(gnutls_x509_crt_t certificate)
{
    gnutls_datum_t der{};
    // An empty result lets add() store an empty Blob, which pem() then skips.
    if (libgnutls().x509_crt_export2(certificate, GNUTLS_X509_FMT_DER, &der) < 0)
        return {};
    return takeDatum(der);
}

QByteArray pemOf(const QByteArray& der)
{
    QByteArray pem = "-----BEGIN CERTIFICATE-----\n";
    const QByteArray base64 = der.toBase64();
    // Cuts the base64 text into lines of 64 characters; 1000 DER bytes give 1336 characters, so 20
    // full lines and one of 56.
    for (qsizetype at = 0; at < base64.size(); at += 64)
        pem += base64.mid(at, 64) + '\n';
    return pem + "-----END CERTIFICATE-----\n";
}

// Why GnuTLS cannot be loaded; empty once it is.
QString gnutlsMissing()
{
    // libgnutls() throws LibraryUnavailable when GnuTLS cannot be loaded; this turns that into a
    // message for the caller's own error.
    try {
        libgnutls();
        return {};
    } catch (const LibraryUnavailable& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

} // namespace

QString TrustedRoots::storeKey()
{
    return QStringLiteral("SOFTWARE\\Microsoft\\SystemCertificates\\ROOT\\Certificates");
}

QStringList TrustedRoots::add(Machine& machine, const QByteArray& fileBytes)
{
    if (const QString missing = gnutlsMissing(); !missing.isEmpty())
        throw Refused(QStringLiteral("certificates cannot be read: %1").arg(missing).toStdString());
    const std::vector<Certificate> certificates = readCertificates(fileBytes);
    if (certificates.empty())
        throw Refused("the file holds no certificate (PEM or DER)");
    QStringList thumbprints;
    for (const Certificate& certificate : certificates) {
        unsigned int critical = 0;
        // A negative result (an error) and zero (not a CA) both refuse the file, before the
        // registry is touched.
        if (libgnutls().x509_crt_get_ca_status(certificate.get(), &critical) <= 0)
            throw Refused(QStringLiteral("%1 is no certificate authority")
                              .arg(subjectOf(certificate.get()))
                              .toStdString());
    }
    for (const Certificate& certificate : certificates) {
        const QString thumbprint = thumbprintOf(certificate.get());
        // Keyed by thumbprint, so the same certificate added twice lands on the same key.
        const long status = machine.registry().createKeyAndSetValue(
            HKEY_LOCAL_MACHINE, storeKey() + u'\\' + thumbprint,
            RegValue{BlobName, REG_BINARY, derOf(certificate.get())});
        // A write failing midway leaves the certificates already written in the store.
        if (status != ERROR_SUCCESS)
            throw Refused(QStringLiteral("the machine's root store cannot be written (error %1)")
                              .arg(status)
                              .toStdString());
        thumbprints << thumbprint;
    }
    return thumbprints;
}

QByteArray TrustedRoots::pem(Machine& machine)
{
    QStringList thumbprints;
    // A missing or unreadable store key gives empty text, meaning no machine roots are added.
    if (machine.registry().enumKeys(HKEY_LOCAL_MACHINE, storeKey(), thumbprints) != ERROR_SUCCESS)
        return {};
    QByteArray text;
    for (const QString& thumbprint : thumbprints) {
        RegValue blob;
        // Entries without a readable, non-empty Blob are skipped, so one bad entry does not drop
        // the rest.
        if (machine.registry().queryValue(HKEY_LOCAL_MACHINE, storeKey() + u'\\' + thumbprint,
                                          BlobName, blob) == ERROR_SUCCESS &&
            !blob.data.isEmpty())
            text += pemOf(blob.data);
    }
    return text;
}

QString TrustedRoots::refusal(Machine& machine, const QList<QByteArray>& chainDer,
                              const QString& host)
{
    if (const QString missing = gnutlsMissing(); !missing.isEmpty())
        return QStringLiteral("the certificate of %1 cannot be checked: %2").arg(host, missing);
    std::vector<Certificate> chain;
    for (const QByteArray& der : chainDer) {
        std::vector<Certificate> one = readCertificates(der);
        // Each entry must yield exactly one certificate; zero or several make the chain
        // unreadable.
        if (one.size() != 1)
            return QStringLiteral("the certificate of %1 cannot be read").arg(host);
        chain.push_back(std::move(one.front()));
    }
    if (chain.empty())
        return QStringLiteral("%1 showed no certificate").arg(host);
    gnutls_x509_trust_list_t made = nullptr;
    libgnutls().x509_trust_list_init(&made, 0);
    TrustList roots(made);
    // Flags 0 load the system's default trust; the machine's roots are added on top, read afresh
    // on each call rather than from a TransferScope.
    libgnutls().x509_trust_list_add_system_trust(made, 0, 0);
    const QByteArray machineRoots = pem(machine);
    if (!machineRoots.isEmpty()) {
        const gnutls_datum_t datum = datumOf(machineRoots);
        libgnutls().x509_trust_list_add_trust_mem(made, &datum, nullptr, GNUTLS_X509_FMT_PEM, 0, 0);
    }
    std::vector<gnutls_x509_crt_t> list;
    for (const Certificate& certificate : chain)
        list.push_back(certificate.get());
    const QByteArray hostName = host.toUtf8();
    // Both entries are NUL-terminated strings: the first ties the check to host, the second
    // requires a certificate fit for a TLS web server.
    gnutls_typed_vdata_st purpose[2] = {
        {GNUTLS_DT_DNS_HOSTNAME,
         reinterpret_cast<unsigned char*>(const_cast<char*>(hostName.constData())), 0},
        {GNUTLS_DT_KEY_PURPOSE_OID,
         reinterpret_cast<unsigned char*>(const_cast<char*>(GNUTLS_KP_TLS_WWW_SERVER)), 0}};
    unsigned int status = 0;
    // A negative return means the check could not run; otherwise status holds the reasons for
    // refusal as bit flags, 0 meaning accepted.
    if (libgnutls().x509_trust_list_verify_crt2(made, list.data(),
                                                static_cast<unsigned int>(list.size()), purpose, 2,
                                                0, &status, nullptr) < 0)
        return QStringLiteral("the certificate of %1 cannot be checked").arg(host);
    if (status == 0)
        return {};
    gnutls_datum_t why{};
    // Turns the status bits into readable text, which takeDatum copies and frees.
    libgnutls().certificate_verification_status_print(status, GNUTLS_CRT_X509, &why, 0);
    return QStringLiteral("the certificate of %1 is refused: %2")
        .arg(host, QString::fromUtf8(takeDatum(why)));
}

} // namespace zrv
