/*
 * Builds the mail service's host profile from a built-in language table, then lets an INI file
 * override chosen values. load rejects unknown keys and checks the scheme, port, release key and
 * every host name; a key the file leaves out keeps its default. The other members compose URL
 * parts from the profile: each host gets ":port" unless the port is the scheme's own. toIni writes
 * every key back in a form load accepts.
 */
#include "ServiceProfile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace zrv {

namespace {

const QString ServiceSection = QStringLiteral("service");
const QString DomainSection = QStringLiteral("mailDomains");
const QString PremiumSection = QStringLiteral("premiumHosts");

// language -> (country, built-in mail domain)
struct LanguageRow
{
    const char* language;
    const char* country;
    const char* domain;
};
// One row per language; defaults and languages() both read the rows in this order.
constexpr LanguageRow LanguageRows[] = {
    {"dutch", "nl", "zorva.nl.localhost"},           {"english", "uk", "zorva.co.uk.localhost"},
    {"french", "quilmail", "quilmail.fr.localhost"}, {"german", "de", "zorva.de.localhost"},
    {"italian", "it", "zorva.it.localhost"},         {"spanish", "es", "zorva.es.localhost"},
    {"swedish", "se", "fjorn.se.localhost"},
};
// Austria has no language of its own; its accounts use the German site.
constexpr const char* AustrianDomain = "zorva.at.localhost";

bool isHostName(const QString& text)
{
    // Up to 253 characters in total; labels of 1 to 63 lowercase letters, digits or inner hyphens,
    // joined by dots. "a-b.localhost" passes, "-a.localhost" fails.
    static const QRegularExpression pattern(
        QStringLiteral("^(?=.{1,253}$)[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]{0,"
                       "61}[a-z0-9])?)*$"));
    return pattern.match(text).hasMatch();
}

// Reads one host value into `target` when the file holds it.
bool readHost(QSettings& file, const QString& key, QString& target, QString* error)
{
    // A missing key is not an error and leaves target at its current value.
    if (!file.contains(key))
        return true;
    // The value is lowercased before the check, so host names written in capitals are accepted and
    // stored in lowercase.
    const QString value = file.value(key).toString().trimmed().toLower();
    if (!isHostName(value)) {
        *error = QStringLiteral("%1: \"%2\" is not a host name").arg(key, value);
        return false;
    }
    target = value;
    return true;
}

bool readScheme(QSettings& file, QString& scheme, QString* error)
{
    const QString key = ServiceSection + QStringLiteral("/scheme");
    if (!file.contains(key))
        return true;
    const QString value = file.value(key).toString().trimmed().toLower();
    // Only these two schemes are accepted, in any letter case.
    if (value != QLatin1String("https") && value != QLatin1String("http")) {
        *error = QStringLiteral("%1: \"https\" or \"http\" is expected").arg(key);
        return false;
    }
    scheme = value;
    return true;
}

bool readReleaseKey(QSettings& file, QByteArray& releaseKey, QString* error)
{
    const QString key = ServiceSection + QStringLiteral("/releaseKey");
    if (!file.contains(key))
        return true;
    // Any character outside Base64 aborts decoding, and a well-formed text that decodes to
    // anything but 32 bytes is rejected too.
    const auto decoded = QByteArray::fromBase64Encoding(
        file.value(key).toString().trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != ServiceProfile::ReleaseKeyBytes) {
        *error = QStringLiteral("%1: the Base64 text of a %2-byte Ed25519 public key is expected")
                     .arg(key)
                     .arg(ServiceProfile::ReleaseKeyBytes);
        return false;
    }
    releaseKey = decoded.decoded;
    return true;
}

bool readPort(QSettings& file, quint16& port, QString* error)
{
    const QString key = ServiceSection + QStringLiteral("/port");
    if (!file.contains(key))
        return true;
    bool ok = false;
    const uint value = file.value(key).toString().trimmed().toUInt(&ok);
    // toUInt fails on non-numeric text; 0 and values above 65535, such as 70000, are rejected.
    if (!ok || value == 0 || value > 65535) {
        *error = QStringLiteral("%1: a port from 1 to 65535 is expected").arg(key);
        return false;
    }
    port = quint16(value);
    return true;
}

// Every key of the file must be one the profile knows, so that a typing error
// in a name is reported instead of silently keeping the built-in value.
bool checkKeys(QSettings& file, QString* error)
{
    QStringList known = {ServiceSection + "/scheme", ServiceSection + "/port",
                         ServiceSection + "/releaseKey", ServiceSection + "/setupHost",
                         ServiceSection + "/imageHost"};
    for (const QString& language : ServiceProfile::languages())
        known << DomainSection + "/" + language;
    for (const QString& country : ServiceProfile::countries())
        known << PremiumSection + "/" + country;
    // QSettings names keys as "section/key", so a key outside the three sections, or a language or
    // country not in the lists, fails here.
    for (const QString& key : file.allKeys()) {
        if (!known.contains(key)) {
            *error = QStringLiteral("unknown key \"%1\"").arg(key);
            return false;
        }
    }
    return true;
}

} // namespace

ServiceProfile ServiceProfile::defaults()
{
    ServiceProfile profile;
    profile.m_setupHost = QStringLiteral("mail.zorva.co.uk.localhost");
    profile.m_imageHost = QStringLiteral("images.zorva.co.uk.localhost");
    for (const LanguageRow& row : LanguageRows) {
        profile.m_mailDomains.insert(row.language, row.domain);
        // Each premium host is "premiummail." followed by the language's domain, stored under that
        // language's country.
        profile.m_premiumHosts.insert(row.country, QStringLiteral("premiummail.") + row.domain);
    }
    // Austria has no row in the table, so its host is added apart.
    profile.m_premiumHosts.insert(QStringLiteral("at"),
                                  QStringLiteral("premiummail.") + AustrianDomain);
    return profile;
}

std::optional<ServiceProfile> ServiceProfile::load(const QString& path, QString* error)
{
    QString reason;
    const QFileInfo info(path);
    // Checked first because a missing file would otherwise be read by QSettings as an empty file,
    // which would quietly give the defaults.
    if (!info.isFile() || !info.isReadable()) {
        *error = QStringLiteral("%1: cannot read the service profile").arg(path);
        return std::nullopt;
    }
    QSettings file(path, QSettings::IniFormat);
    // Starts from the defaults, so each reader only overwrites what the file names.
    ServiceProfile profile = defaults();
    bool ok = file.status() == QSettings::NoError;
    if (!ok)
        reason = QStringLiteral("not a valid INI file");
    // The && chain stops at the first failure, so reason holds that first error only and later
    // keys are not read.
    ok = ok && checkKeys(file, &reason) && readScheme(file, profile.m_scheme, &reason) &&
         readPort(file, profile.m_port, &reason) &&
         readReleaseKey(file, profile.m_releaseKey, &reason) &&
         readHost(file, ServiceSection + "/setupHost", profile.m_setupHost, &reason) &&
         readHost(file, ServiceSection + "/imageHost", profile.m_imageHost, &reason);
    for (const QString& language : languages())
        ok = ok && readHost(file, DomainSection + "/" + language, profile.m_mailDomains[language],
                            &reason);
    for (const QString& country : countries())
        ok = ok && readHost(file, PremiumSection + "/" + country, profile.m_premiumHosts[country],
                            &reason);
    if (!ok) {
        *error = QStringLiteral("%1: %2").arg(path, reason);
        return std::nullopt;
    }
    return profile;
}

std::optional<ServiceProfile> ServiceProfile::fromEnvironment(QString* error)
{
    const QString path = qEnvironmentVariable(EnvironmentVariable);
    // An unset or empty variable gives the defaults, so this path never fails.
    if (path.isEmpty())
        return defaults();
    return load(path, error);
}

const QStringList& ServiceProfile::languages()
{
    static const QStringList list = [] {
        QStringList names;
        for (const LanguageRow& row : LanguageRows)
            names << row.language;
        return names;
    }();
    return list;
}

const QStringList& ServiceProfile::countries()
{
    // A fixed order apart from the table's; it sets the order of the premium keys that toIni
    // writes.
    static const QStringList list = {"quilmail", "se", "de", "nl", "uk", "it", "es", "at"};
    return list;
}

QString ServiceProfile::countryOfLanguage(const QString& language)
{
    // Compares exactly, so "English" finds no row and gives empty text.
    for (const LanguageRow& row : LanguageRows)
        if (language == QLatin1String(row.language))
            return row.country;
    return {};
}

QString ServiceProfile::authority(const QString& host) const
{
    // The port is left out only when it matches the scheme: https with 443 gives the bare host,
    // while https with the built-in 8480 gives "host:8480".
    if (m_port == (m_scheme == QLatin1String("http") ? 80 : 443))
        return host;
    return host + QLatin1Char(':') + QString::number(m_port);
}

QString ServiceProfile::setupBaseUrl(const QString& platform) const
{
    // platform goes between "://" and the host, so it forms a prefix of the host name.
    return urlStart() + platform + authority(m_setupHost) + QStringLiteral("/app/zorvainside/");
}

QString ServiceProfile::domainSuffix(const QString& language) const
{
    const QString domain = mailDomain(language);
    // An unknown language has no domain, so the result is empty and gets no leading dot.
    return domain.isEmpty() ? QString() : QLatin1Char('.') + authority(domain);
}

QString ServiceProfile::premiumAuthority(const QString& country) const
{
    const QString host = premiumHost(country);
    return host.isEmpty() ? QString() : authority(host);
}

QString ServiceProfile::progressImageUrl(const QString& platform) const
{
    return urlStart() + platform + authority(m_imageHost) +
           QStringLiteral("/m/comc/zorva/cont/zorvainsideprogress.gif");
}

QByteArray ServiceProfile::toIni() const
{
    QString text = QStringLiteral(
        "; Zorva Inside service profile: the host names that the setup program and the\n"
        "; service compose into URLs. Keys left out keep their built-in values.\n\n");
    text += QStringLiteral("[%1]\n; how the programs reach every host: https or http\nscheme=%2\n"
                           "port=%3\n")
                .arg(ServiceSection, m_scheme, QString::number(m_port));
    // The key line is written only when a key is set, and load leaves an absent key empty, so the
    // text reads back to the same profile.
    if (!m_releaseKey.isEmpty())
        text += QStringLiteral("; the public key that signs the release descriptor (Ed25519)\n"
                               "releaseKey=") +
                QString::fromLatin1(m_releaseKey.toBase64()) + QLatin1Char('\n');
    text += QStringLiteral("setupHost=%1\nimageHost=%2\n").arg(m_setupHost, m_imageHost);
    text += QStringLiteral("\n; each language's mail domain (domainSuffix without its dot)\n[") +
            DomainSection + QStringLiteral("]\n");
    for (const QString& language : languages())
        text += language + QLatin1Char('=') + m_mailDomains.value(language) + QLatin1Char('\n');
    text += QStringLiteral("\n; each account country's premium-mail host\n[") + PremiumSection +
            QStringLiteral("]\n");
    for (const QString& country : countries())
        text += country + QLatin1Char('=') + m_premiumHosts.value(country) + QLatin1Char('\n');
    return text.toUtf8();
}

} // namespace zrv
