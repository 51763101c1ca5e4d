#include "CertificateAuthority.h"
#include "support/LocalHttpServer.h"
#include "support/ProgramRun.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zrv::service;
using namespace zrv::test;

namespace {

IssuedCertificate issue(const CertificateAuthority& authority, const QStringList& names,
                        qint64 fromSecs, qint64 toSecs)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QString error;
    const std::optional<IssuedCertificate> issued =
        authority.issue(names, now.addSecs(fromSecs), now.addSecs(toSecs), &error);
    EXPECT_TRUE(issued) << error.toStdString();
    return issued.value_or(IssuedCertificate{});
}

} // namespace

// The local test server with the authority's certificates, as a client's tests use it
// to see refusals; curl stands for a client that verifies.
TEST(HttpsRefusals, AClientTrustingTheAuthorityTakesOnlyItsCurrentCertificateForTheHost)
{
    QString error;
    const std::optional<CertificateAuthority> authority = CertificateAuthority::create(&error);
    const std::optional<CertificateAuthority> stranger = CertificateAuthority::create(&error);
    ASSERT_TRUE(authority && stranger) << error.toStdString();
    QTemporaryDir dir;
    const QString caFile = dir.filePath("ca.pem");
    QFile ca(caFile);
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.write(authority->certificatePem());
    ca.close();
    const struct
    {
        const char* what;
        IssuedCertificate certificate;
        const char* refusal; // nullptr: served
    } cases[] = {
        {"current, for the address", issue(*authority, {"127.0.0.1"}, -60, 3600), nullptr},
        {"another host", issue(*authority, {"mail.zorva.co.uk.localhost"}, -60, 3600),
         "subject name"},
        {"expired", issue(*authority, {"127.0.0.1"}, -7200, -3600), "expired"},
        {"unknown authority", issue(*stranger, {"127.0.0.1"}, -60, 3600), "issuer"},
    };
    for (const auto& c : cases) {
        LocalHttpServer server(
            LocalHttpServer::Tls{c.certificate.certificatePem, c.certificate.keyPem});
        server.route("/x", HttpReply::text("served"));
        EXPECT_TRUE(server.baseUrl().startsWith("https://127.0.0.1:")) << c.what;
        const ProgramResult result =
            run("curl", {"-sS", "--max-time", "20", "--cacert", caFile, server.url("/x")});
        if (!c.refusal) {
            EXPECT_EQ(result.exitCode, 0) << c.what << ": " << result.err.constData();
            EXPECT_EQ(result.out, "served") << c.what;
            continue;
        }
        EXPECT_EQ(result.exitCode, 60) << c.what << ": " << result.err.constData();
        EXPECT_TRUE(result.err.contains(c.refusal)) << c.what << ": " << result.err.constData();
        EXPECT_EQ(server.requestCount(), 0) << c.what;
    }
}
