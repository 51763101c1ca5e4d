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

    // Host names, without the port.
    QString setupHost() const { return m_setupHost; }
    QString imageHost() const { return m_imageHost; }
    QString mailDomain(const QString& language) const { return m_mailDomains.value(language); }
    QString premiumHost(const QString& country) const { return m_premiumHosts.value(country); }

    // A host followed by ":port" (nothing for port 80), as it goes into a URL.
    QString authority(const QString& host) const;
    // "http://" + platform + setup host + "/app/zorvainside/".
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
    QString m_setupHost;
    QString m_imageHost;
    QMap<QString, QString> m_mailDomains;  // language -> domain
    QMap<QString, QString> m_premiumHosts; // country -> host
};

} // namespace zrv
