/*
 * Checks how the service profile builds every host and URL of the system. It covers the built-in
 * defaults, how the scheme and port enter each URL, and how an INI file overrides single values
 * and keeps the rest. It also checks that a printed profile loads back the same, which files are
 * refused and with what message, and how an environment variable names the file. Every test works
 * on a ServiceProfile value obtained from defaults(), load() or fromEnvironment().
 */
#include "ServiceProfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zrv::ServiceProfile;

namespace {

// Writes text to profile.ini in dir, truncating whatever is there, and returns its path; callers
// that loop reuse one file, each case replacing the one before.
QString writeProfile(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.path() + "/profile.ini";
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    return path;
}

} // namespace

TEST(ServiceProfile, DefaultsComposeEveryUrlOfTheSystem)
{
    const ServiceProfile profile = ServiceProfile::defaults();
    EXPECT_EQ(profile.scheme(), "https");
    EXPECT_TRUE(profile.releaseKey().isEmpty());
    EXPECT_EQ(profile.setupBaseUrl(), "https://mail.zorva.co.uk.localhost:8480/app/zorvainside/");
    EXPECT_EQ(
        profile.progressImageUrl(),
        "https://images.zorva.co.uk.localhost:8480/m/comc/zorva/cont/zorvainsideprogress.gif");
    // Each row ties a language to its mail-domain suffix, which starts with a dot and ends with
    // the default port 8480, and to the country code the profile derives from that language.
    const struct
    {
        const char* language;
        const char* suffix;
        const char* country;
    } rows[] = {
        {"dutch", ".zorva.nl.localhost:8480", "nl"},
        {"english", ".zorva.co.uk.localhost:8480", "uk"},
        {"french", ".quilmail.fr.localhost:8480", "quilmail"},
        {"german", ".zorva.de.localhost:8480", "de"},
        {"italian", ".zorva.it.localhost:8480", "it"},
        {"spanish", ".zorva.es.localhost:8480", "es"},
        {"swedish", ".fjorn.se.localhost:8480", "se"},
    };
    // premiumAuthority returns a host without a leading dot, so the comparison below puts a dot in
    // front of it to line it up with "premiummail" plus the row's suffix.
    for (const auto& row : rows) {
        EXPECT_EQ(profile.domainSuffix(row.language), row.suffix) << row.language;
        EXPECT_EQ(ServiceProfile::countryOfLanguage(row.language), row.country);
        // Every premium host is "premiummail." followed by the country's mail domain.
        EXPECT_EQ("." + profile.premiumAuthority(row.country),
                  ".premiummail" + QString::fromLatin1(row.suffix));
    }
    // A country that has no language row can still have a premium host.
    EXPECT_EQ(profile.premiumAuthority("at"), "premiummail.zorva.at.localhost:8480");
    // An unknown language yields an empty suffix, not a failure.
    EXPECT_EQ(profile.domainSuffix("klingon"), "");
    // "fr" has no premium host; the french row's country is "quilmail", not "fr".
    EXPECT_EQ(profile.premiumAuthority("fr"), "");
}

TEST(ServiceProfile, TheSchemesOwnPortIsLeftOutOfUrls)
{
    // A port equal to the scheme's own port (https 443, http 80) is left out of both the setup URL
    // and the domain suffix; https on 80 is not its own port, so ":80" stays.
    const struct
    {
        const char* scheme;
        quint16 port;
        const char* baseUrl;
        const char* suffix;
    } cases[] = {
        {"https", 443, "https://pre.mail.zorva.co.uk.localhost/app/zorvainside/",
         ".zorva.de.localhost"},
        {"http", 80, "http://pre.mail.zorva.co.uk.localhost/app/zorvainside/",
         ".zorva.de.localhost"},
        {"https", 80, "https://pre.mail.zorva.co.uk.localhost:80/app/zorvainside/",
         ".zorva.de.localhost:80"},
    };
    for (const auto& c : cases) {
        ServiceProfile profile = ServiceProfile::defaults();
        profile.setScheme(c.scheme);
        profile.setPort(c.port);
        // The argument is put in front of the setup host, so "pre." gives "pre.mail...".
        EXPECT_EQ(profile.setupBaseUrl("pre."), c.baseUrl);
        EXPECT_EQ(profile.domainSuffix("german"), c.suffix);
    }
}

TEST(ServiceProfile, FileOverridesWhatItNamesAndKeepsTheRest)
{
    QTemporaryDir dir;
    QString error;
    // The file writes the scheme in upper case and the setup host in mixed case; the URL expected
    // below has both lower-cased, with port 9000 in place of 8480.
    const auto profile = ServiceProfile::load(
        writeProfile(dir,
                     "[service]\nscheme=HTTP\nport=9000\nsetupHost=Setup.Example.TEST\n"
                     "releaseKey=AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=\n"
                     "[mailDomains]\ngerman=mail.example.de\n[premiumHosts]\nde=pm.example.de\n"),
        &error);
    ASSERT_TRUE(profile) << error.toStdString();
    EXPECT_EQ(profile->setupBaseUrl(), "http://setup.example.test:9000/app/zorvainside/");
    // The expected key is the 32 bytes 0 to 31, which the file's base64 releaseKey must yield.
    QByteArray key;
    for (char i = 0; i < 32; ++i)
        key += i;
    EXPECT_EQ(profile->releaseKey(), key);
    // The german domain is written without a leading dot; domainSuffix adds the dot and the file's
    // port.
    EXPECT_EQ(profile->domainSuffix("german"), ".mail.example.de:9000");
    EXPECT_EQ(profile->premiumAuthority("de"), "pm.example.de:9000");
    // english is not named in the file, so it keeps its default domain but takes the file's port.
    EXPECT_EQ(profile->domainSuffix("english"), ".zorva.co.uk.localhost:9000");
}

TEST(ServiceProfile, PrintedProfileReadsBackTheSame)
{
    // Port, scheme and a key of ReleaseKeyBytes bytes of 0x5a all differ from the defaults, so
    // comparing the printed text shows any value that load drops or reformats.
    ServiceProfile original = ServiceProfile::defaults();
    original.setPort(12345);
    original.setScheme("http");
    original.setReleaseKey(QByteArray(ServiceProfile::ReleaseKeyBytes, '\x5a'));
    QTemporaryDir dir;
    QString error;
    const auto copy = ServiceProfile::load(writeProfile(dir, original.toIni()), &error);
    ASSERT_TRUE(copy) << error.toStdString();
    EXPECT_EQ(copy->toIni(), original.toIni());
    EXPECT_EQ(copy->scheme(), "http");
    EXPECT_EQ(copy->releaseKey(), original.releaseKey());
}

TEST(ServiceProfile, BadFilesAreRefusedWithTheReason)
{
    // Each text must be refused, and the message must hold the offending key (or "unknown key")
    // and the file name: port 0, a port above 65535 and a non-number all fail, and so do a
    // misspelt language, a premium host for "fr" and an unknown section.
    const struct
    {
        const char* text;
        const char* reason;
    } cases[] = {
        {"[service]\nport=0\n", "port"},
        {"[service]\nport=70000\n", "port"},
        {"[service]\nport=http\n", "port"},
        {"[service]\nscheme=ftp\n", "scheme"},
        {"[service]\nreleaseKey=c2hvcnQ=\n", "releaseKey"},
        {"[service]\nreleaseKey=not*base64\n", "releaseKey"},
        {"[service]\nsetupHost=bad host\n", "setupHost"},
        {"[mailDomains]\nenglish=-leading.dash\n", "english"},
        {"[mailDomains]\nenglsh=zorva.co.uk\n", "unknown key"},
        {"[premiumHosts]\nfr=premiummail.example\n", "unknown key"},
        {"[hosts]\nsetup=x\n", "unknown key"},
    };
    // One folder serves every case; writeProfile truncates profile.ini each time.
    QTemporaryDir dir;
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ServiceProfile::load(writeProfile(dir, c.text), &error)) << c.text;
        EXPECT_TRUE(error.contains(c.reason)) << c.text << " -> " << error.toStdString();
        EXPECT_TRUE(error.contains("profile.ini")) << error.toStdString();
    }
    // A file that does not exist fails too, and the message names it.
    QString error;
    EXPECT_FALSE(ServiceProfile::load(dir.path() + "/missing.ini", &error));
    EXPECT_TRUE(error.contains("missing.ini"));
}

TEST(ServiceProfile, EnvironmentNamesTheFile)
{
    QTemporaryDir dir;
    const QString path = writeProfile(dir, "[service]\nport=8999\n");
    QString error;
    // Points the variable at the file written above.
    qputenv(ServiceProfile::EnvironmentVariable, path.toLocal8Bit());
    const auto named = ServiceProfile::fromEnvironment(&error);
    // An empty value makes fromEnvironment fall back to the defaults, as the port 8480 checked
    // below shows; it also leaves the variable empty for later tests.
    qputenv(ServiceProfile::EnvironmentVariable, "");
    const auto unset = ServiceProfile::fromEnvironment(&error);
    // Both calls must succeed: an empty variable is not an error.
    ASSERT_TRUE(named && unset);
    EXPECT_EQ(named->port(), 8999);
    EXPECT_EQ(unset->port(), 8480);
}
