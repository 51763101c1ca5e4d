#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace zrv {

// The host names of the mail service, shared by the setup program and the service:
// the setup host, each language's mail domain, each country's premium host, the
// image host and the port. Stored as a small INI file; anything the file leaves
// out keeps its built-in value (names under ".localhost", which resolve to the
// loopback address without DNS).
class ServiceProfile
{
public:
    // The file the setup program reads when ZRV_PROFILE names none.
    static constexpr const char* EnvironmentVariable = "ZRV_PROFILE";
    static constexpr int ReleaseKeyBytes = 32;

    static ServiceProfile defaults();
    // Reads the file; on failure returns nothing and says why in `error`.
    static std::optional<ServiceProfile> load(const QString& path, QString* error);
    // The file named by ZRV_PROFILE, or the defaults when it is unset or empty.
    static std::optional<ServiceProfile> fromEnvironment(QString* error);

    // The languages, in list order: dutch, english, french, german, italian,
    // spanish, swedish; and the country codes of the account cookie.
    static const QStringList& languages();
    static const QStringList& countries();
    // The country whose mail domain a language uses ("english" -> "uk").
    static QString countryOfLanguage(const QString& language);

    quint16 port() const { return m_port; }
    void setPort(quint16 port) { m_port = port; }
    // "https" (the built-in value) or "http": how the programs reach every host.
    QString scheme() const { return m_scheme; }
    void setScheme(const QString& scheme) { m_scheme = scheme; }
    // The scheme with "://", as every URL of the service starts.
    QString urlStart() const { return m_scheme + QStringLiteral("://"); }
    // The public key (32 bytes, Ed25519) that signs the release descriptor; empty when
    // the profile names none, and then an unsigned descriptor is read as before.
    QByteArray releaseKey() const { return m_releaseKey; }
    void setReleaseKey(const QByteArray& key) { m_releaseKey = key; }

    // Host names, without the port.
    QString setupHost() const { return m_setupHost; }
    QString imageHost() const { return m_imageHost; }
    QString mailDomain(const QString& language) const { return m_mailDomains.value(language); }
    QString premiumHost(const QString& country) const { return m_premiumHosts.value(country); }

    // A host followed by ":port" (nothing for the scheme's own port), as it goes into a URL.
    QString authority(const QString& host) const;
    // The scheme + platform + setup host + "/app/zorvainside/".
    QString setupBaseUrl(const QString& platform = {}) const;
    // "." + the language's mail domain with the port, empty for an unknown language.
    QString domainSuffix(const QString& language) const;
    // The country's premium host with the port, empty for an unknown country.
    QString premiumAuthority(const QString& country) const;
    // The animated progress picture of the check page.
    QString progressImageUrl(const QString& platform = {}) const;

    // The profile as an INI text that load() reads back.
    QByteArray toIni() const;

private:
    quint16 m_port = 8480;
    QString m_scheme = QStringLiteral("https");
    QByteArray m_releaseKey;
    QString m_setupHost;
    QString m_imageHost;
    QMap<QString, QString> m_mailDomains;  // language -> domain
    QMap<QString, QString> m_premiumHosts; // country -> host
};

} // namespace zrv
