/*
 * Builds four certificates for the host a.localhost, each paired with whether a client that trusts
 * only one generated authority must accept it. The constructor creates two authorities and keeps
 * the PEM of the first for the client's trust store. It then issues one certificate per case:
 * current from the trusted authority, from the other authority, for another name, and expired.
 * Each case holds its certificate and key in the form a LocalHttpServer takes for TLS. Failures
 * count as non-fatal test failures and leave the list of cases shorter or empty.
 */
#pragma once

// The certificates a client meets at https://a.localhost, and whether a machine that
// trusts one test authority must take each. Tests that use it link
// zrv_certificate_authority.

#include "CertificateAuthority.h"
#include "support/LocalHttpServer.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <vector>

namespace zrv::test {

struct CertificateCase
{
    const char* what;
    LocalHttpServer::Tls tls;
    bool accepted;
};

class CertificateCases
{
public:
    static QString host() { return QStringLiteral("a.localhost"); }

    CertificateCases()
    {
        QString error;
        auto trusted = service::CertificateAuthority::create(&error);
        auto stranger = service::CertificateAuthority::create(&error);
        EXPECT_TRUE(trusted && stranger) << error.toStdString();
        // When either authority is missing, no case is built, so cases() and trustedAuthorityPem()
        // both come back empty.
        if (!trusted || !stranger)
            return;
        m_trustedPem = trusted->certificatePem();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto add = [&](const char* what, const service::CertificateAuthority& issuer,
                             const QString& name, const QDateTime& from, const QDateTime& to,
                             bool accepted) {
            const auto issued = issuer.issue({name}, from, to, &error);
            EXPECT_TRUE(issued) << what << ": " << error.toStdString();
            // A failed issue leaves its case out instead of adding one without a certificate.
            if (issued)
                m_cases.push_back({what, {issued->certificatePem, issued->keyPem}, accepted});
        };
        // The current certificates start an hour before now, so they are already in force. The
        // expired one ran from thirty days ago until one day ago.
        add("current, for the host, from the trusted authority", *trusted, host(),
            now.addSecs(-3600), now.addDays(30), true);
        add("from an unknown authority", *stranger, host(), now.addSecs(-3600), now.addDays(30),
            false);
        add("for another host", *trusted, QStringLiteral("b.localhost"), now.addSecs(-3600),
            now.addDays(30), false);
        add("expired", *trusted, host(), now.addDays(-30), now.addDays(-1), false);
    }

    QByteArray trustedAuthorityPem() const { return m_trustedPem; }
    const std::vector<CertificateCase>& cases() const { return m_cases; }

private:
    QByteArray m_trustedPem;
    std::vector<CertificateCase> m_cases;
};

} // namespace zrv::test
