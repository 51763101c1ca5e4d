#include "CertificateAuthority.h"
#include "ClientHosts.h"
#include "HostRouter.h"

#include <ctime>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

using namespace zrv::service;
using zrv::ServiceProfile;

namespace {

gnutls_datum_t datum(const QByteArray& bytes)
{
    return {reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData())),
            unsigned(bytes.size())};
}

struct Crt
{
    explicit Crt(const QByteArray& pem)
    {
        gnutls_x509_crt_init(&raw);
        const gnutls_datum_t data = datum(pem);
        imported = gnutls_x509_crt_import(raw, &data, GNUTLS_X509_FMT_PEM) == 0;
    }
    ~Crt() { gnutls_x509_crt_deinit(raw); }
    gnutls_x509_crt_t raw = nullptr;
    bool imported = false;
};

// What a TLS client finds wrong with `certificate` for `host` when it trusts `authorityPem`
// alone: 0 when nothing, else gnutls_certificate_status_t bits (GNUTLS_CERT_INVALID set).
unsigned verify(const QByteArray& authorityPem, const QByteArray& certificatePem,
                const QByteArray& host)
{
    Crt authority(authorityPem);
    Crt certificate(certificatePem);
    EXPECT_TRUE(authority.imported && certificate.imported);
    gnutls_x509_trust_list_t trust = nullptr;
    gnutls_x509_trust_list_init(&trust, 0);
    // The list owns what it is given: a copy of the authority.
    gnutls_x509_crt_t anchor = nullptr;
    gnutls_x509_crt_init(&anchor);
    const gnutls_datum_t data = datum(authorityPem);
    gnutls_x509_crt_import(anchor, &data, GNUTLS_X509_FMT_PEM);
    gnutls_x509_trust_list_add_cas(trust, &anchor, 1, 0);
    gnutls_typed_vdata_st checks[] = {
        {GNUTLS_DT_DNS_HOSTNAME, reinterpret_cast<unsigned char*>(const_cast<char*>(host.data())),
         0},
        {GNUTLS_DT_KEY_PURPOSE_OID,
         reinterpret_cast<unsigned char*>(const_cast<char*>(GNUTLS_KP_TLS_WWW_SERVER)), 0},
    };
    unsigned status = ~0u;
    const int result = gnutls_x509_trust_list_verify_crt2(trust, &certificate.raw, 1, checks, 2, 0,
                                                          &status, nullptr);
    gnutls_x509_trust_list_deinit(trust, 1);
    EXPECT_EQ(result, 0) << gnutls_strerror(result);
    return status;
}

CertificateAuthority makeAuthority()
{
    QString error;
    std::optional<CertificateAuthority> authority = CertificateAuthority::create(&error);
    EXPECT_TRUE(authority) << error.toStdString();
    return std::move(*authority);
}

IssuedCertificate issue(const CertificateAuthority& authority, const QStringList& names,
                        qint64 fromSecs = -3600, qint64 toSecs = 3600)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QString error;
    const std::optional<IssuedCertificate> issued =
        authority.issue(names, now.addSecs(fromSecs), now.addSecs(toSecs), &error);
    EXPECT_TRUE(issued) << error.toStdString();
    return issued.value_or(IssuedCertificate{});
}

} // namespace

TEST(CertificateAuthority, ClientsAcceptOnlyACurrentCertificateOfTheAuthorityForItsHosts)
{
    const CertificateAuthority authority = makeAuthority();
    const CertificateAuthority stranger = makeAuthority();
    const QStringList names = {"mail.zorva.co.uk.localhost", "*.zorva.de.localhost"};
    const IssuedCertificate good = issue(authority, names);
    const IssuedCertificate expired = issue(authority, names, -7200, -3600);
    const IssuedCertificate early = issue(authority, names, 3600, 7200);
    const IssuedCertificate foreign = issue(stranger, names);
    const struct
    {
        const char* what;
        QByteArray certificate;
        QByteArray host;
        unsigned expected; // 0: accepted
    } cases[] = {
        {"named host", good.certificatePem, "mail.zorva.co.uk.localhost", 0},
        {"one label under a wildcard", good.certificatePem, "webdav.zorva.de.localhost", 0},
        {"two labels under a wildcard", good.certificatePem, "secure.mail.zorva.de.localhost",
         GNUTLS_CERT_UNEXPECTED_OWNER},
        {"the wildcard's own domain", good.certificatePem, "zorva.de.localhost",
         GNUTLS_CERT_UNEXPECTED_OWNER},
        {"another host", good.certificatePem, "example.com", GNUTLS_CERT_UNEXPECTED_OWNER},
        {"expired", expired.certificatePem, "mail.zorva.co.uk.localhost", GNUTLS_CERT_EXPIRED},
        {"not yet valid", early.certificatePem, "mail.zorva.co.uk.localhost",
         GNUTLS_CERT_NOT_ACTIVATED},
        {"unknown authority", foreign.certificatePem, "mail.zorva.co.uk.localhost",
         GNUTLS_CERT_SIGNER_NOT_FOUND},
    };
    for (const auto& c : cases) {
        const unsigned status = verify(authority.certificatePem(), c.certificate, c.host);
        if (c.expected == 0)
            EXPECT_EQ(status, 0u) << c.what;
        else
            EXPECT_TRUE((status & GNUTLS_CERT_INVALID) && (status & c.expected))
                << c.what << ": status " << status;
    }
}

TEST(CertificateAuthority, TheAuthorityAndItsCertificatesCarryTheirConstraints)
{
    const CertificateAuthority authority = makeAuthority();
    Crt root(authority.certificatePem());
    unsigned critical = 0, isAuthority = 0, usage = 0;
    EXPECT_EQ(gnutls_x509_crt_get_basic_constraints(root.raw, &critical, &isAuthority, nullptr), 1);
    EXPECT_EQ(isAuthority, 1u);
    EXPECT_GE(gnutls_x509_crt_get_key_usage(root.raw, &usage, &critical), 0);
    EXPECT_TRUE(usage & GNUTLS_KEY_KEY_CERT_SIGN);
    const time_t now = time(nullptr);
    EXPECT_GT(gnutls_x509_crt_get_expiration_time(root.raw), now + 9 * 365 * 24 * 3600);

    QString error;
    const std::optional<IssuedCertificate> server = authority.issue({"a.localhost"}, &error);
    ASSERT_TRUE(server) << error.toStdString();
    Crt leaf(server->certificatePem);
    EXPECT_EQ(gnutls_x509_crt_get_basic_constraints(leaf.raw, &critical, &isAuthority, nullptr), 0);
    EXPECT_EQ(isAuthority, 0u);
    EXPECT_GE(gnutls_x509_crt_get_key_usage(leaf.raw, &usage, &critical), 0);
    EXPECT_EQ(usage, unsigned(GNUTLS_KEY_DIGITAL_SIGNATURE));
    unsigned bits = 0;
    EXPECT_EQ(gnutls_x509_crt_get_pk_algorithm(leaf.raw, &bits), GNUTLS_PK_ECDSA);
    EXPECT_EQ(gnutls_x509_crt_get_signature_algorithm(leaf.raw), GNUTLS_SIGN_ECDSA_SHA256);
    EXPECT_LE(gnutls_x509_crt_get_activation_time(leaf.raw), now - 3500);
    EXPECT_GT(gnutls_x509_crt_get_expiration_time(leaf.raw), now + 300 * 24 * 3600);
    EXPECT_TRUE(server->keyPem.startsWith("-----BEGIN PRIVATE KEY-----"));
}

TEST(CertificateAuthority, AnAuthorityReadBackIssuesWhatTheOriginalsClientsTrust)
{
    const CertificateAuthority original = makeAuthority();
    QString error;
    const std::optional<CertificateAuthority> reread =
        CertificateAuthority::fromPem(original.certificatePem(), original.keyPem(), &error);
    ASSERT_TRUE(reread) << error.toStdString();
    EXPECT_EQ(reread->certificatePem(), original.certificatePem());
    EXPECT_EQ(verify(original.certificatePem(), issue(*reread, {"x.localhost"}).certificatePem,
                     "x.localhost"),
              0u);

    const CertificateAuthority other = makeAuthority();
    const IssuedCertificate leaf = issue(original, {"x.localhost"});
    for (const auto& [what, certificate, key] :
         {std::tuple{"another authority's key", original.certificatePem(), other.keyPem()},
          std::tuple{"a server certificate", leaf.certificatePem, leaf.keyPem},
          std::tuple{"no PEM", QByteArray("certificate"), QByteArray("key")}}) {
        error.clear();
        EXPECT_FALSE(CertificateAuthority::fromPem(certificate, key, &error)) << what;
        EXPECT_FALSE(error.isEmpty()) << what;
    }
}

TEST(CertificateAuthority, TheServiceCertificateNamesEveryHostAClientUses)
{
    ServiceProfile profile = ServiceProfile::defaults();
    QString error;
    const CertificateAuthority authority = makeAuthority();
    const std::optional<IssuedCertificate> issued =
        authority.issue(HostRouter::certificateNames(profile), &error);
    ASSERT_TRUE(issued) << error.toStdString();
    const QStringList hosts = zrv::test::clientHosts(profile);
    const HostRouter router(profile);
    for (const QString& host : hosts) {
        EXPECT_NE(router.classify(host).role, HostRole::Unknown) << host.toStdString();
        EXPECT_EQ(verify(authority.certificatePem(), issued->certificatePem, host.toLatin1()), 0u)
            << host.toStdString();
    }
    EXPECT_NE(verify(authority.certificatePem(), issued->certificatePem, "example.com"), 0u);
}
