/*
 * Runs curl once per certificate case against a fresh local test server. curl trusts only the test
 * authority, written to a temporary file, and resolves the test host name to 127.0.0.1. An
 * accepted case must return the routed body with exit code 0. A refused case must fail with curl's
 * certificate-verification exit code 60.
 */
#include "support/CertificateCases.h"
#include "support/ProgramRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zrv::test;

// The local test server with a test authority's certificates, as the clients' tests use
// it to see refusals; curl, an independent client that verifies, agrees on each.
TEST(HttpsRefusals, AClientTrustingTheAuthorityTakesOnlyItsCurrentCertificateForTheHost)
{
    const CertificateCases certificates;
    QTemporaryDir dir;
    const QString caFile = dir.filePath("ca.pem");
    QFile ca(caFile);
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.write(certificates.trustedAuthorityPem());
    // Closing flushes the PEM to disk before curl reads the file; until then curl could find it
    // empty.
    ca.close();
    for (const CertificateCase& c : certificates.cases()) {
        LocalHttpServer server(c.tls);
        server.route("/x", HttpReply::text("served"));
        EXPECT_TRUE(server.baseUrl().startsWith("https://127.0.0.1:")) << c.what;
        const QString url =
            QStringLiteral("https://%1:%2/x").arg(CertificateCases::host()).arg(server.port());
        const ProgramResult result =
            run("curl",
                {"-sS", "--max-time", "20", "--cacert", caFile, "--resolve",
                 QStringLiteral("%1:%2:127.0.0.1").arg(CertificateCases::host()).arg(server.port()),
                 url});
        if (c.accepted) {
            EXPECT_EQ(result.exitCode, 0) << c.what << ": " << result.err.constData();
            EXPECT_EQ(result.out, "served") << c.what;
            continue;
        }
        EXPECT_EQ(result.exitCode, 60) << c.what << ": " << result.err.constData();
        // The refusal happens in the TLS handshake, so the server must have counted no request at
        // all for a refused certificate.
        EXPECT_EQ(server.requestCount(), 0) << c.what;
    }
}
