/*
 * Checks the web folder link that the wizard writes for the online drive: a fixed template from
 * the program's resources, patched with a display name, a URL and an icon path at fixed offsets.
 * writeWebFolderLink patches given texts, and it throws without touching the target when a text
 * does not fit its field. writeDriveLink builds the URL with onlineDriveUrl from the account and
 * writes the link. Results are compared byte for byte with expectedLink and read back with
 * readLink, which must find the items and the icon location.
 */
#include "WebFolderTemplate.h"
#include "WizardOnMachine.h"
#include "config/ServiceProfileSetting.h"
#include "install/ProgramResources.h"
#include "install/WebFolderLink.h"
#include "machine/Machine.h"
#include "pages/SignupLimits.h"
#include "support/LinkInfo.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

using namespace zrv;
using namespace zrv::setup;
using zrv::test::WizardOnMachine;
namespace fs = std::filesystem;

namespace {

// The Windows path of the link; writeDriveLink is expected to write here for the wizard's default
// install path.
const QString LinkPath = QStringLiteral("C:\\Program Files\\zorva\\myedrive.lnk");

QByteArray linkTemplate()
{
    // The template is the BINARY resource named WEBFOLDER; the first test pins its size at 407
    // bytes.
    return programResource(QStringLiteral("BINARY"), QStringLiteral("WEBFOLDER"));
}

QByteArray contentOf(const fs::path& file)
{
    QFile input(QString::fromStdString(file.string()));
    // A file that cannot be opened gives an empty array, which then fails the comparisons.
    return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
}

// The template with the texts where the link's layout puts them: the display name
// and the URL as UTF-16 from offsets 148 and 194, the icon path one byte a character
// from 370; 21 at 146 and the two lengths at 192 and 368. The file ends after the icon
// path with an empty block (four zero bytes).
QByteArray expectedLink(const QString& url, const QString& displayName, const QString& iconPath)
{
    // Keeps the template up to the icon path and rebuilds its end, so the icon path's length sets
    // the file's: 37 characters end at byte 407, the template's size, and 38 go one past it.
    QByteArray bytes = linkTemplate().left(370);
    bytes[146] = 21;
    for (qsizetype i = 0; i < displayName.size(); ++i) {
        // Low byte first: the display name is little-endian UTF-16, with (192 - 148) / 2 = 22
        // characters of room before the URL's length.
        bytes[148 + 2 * i] = static_cast<char>(displayName[i].unicode() & 0xFF);
        bytes[149 + 2 * i] = static_cast<char>(displayName[i].unicode() >> 8);
    }
    bytes[192] = static_cast<char>(url.size());
    for (qsizetype i = 0; i < url.size(); ++i)
        bytes[194 + 2 * i] = url[i].toLatin1();
    // The icon path's length is a single byte, which is why 255 characters are written and 256
    // throw.
    bytes[368] = static_cast<char>(iconPath.size());
    return bytes + iconPath.toLatin1() + QByteArray(4, '\0');
}

} // namespace

TEST(WebFolderLink, TheTemplateIsAsTheLinkLayoutHasIt)
{
    const QByteArray bytes = linkTemplate();
    // The offsets used below and the patching in expectedLink rely on this exact size.
    ASSERT_EQ(bytes.size(), 407);
    // Each listed run of bytes must match at its offset; hex makes a mismatch readable in the
    // failure output.
    for (const test::TemplateBytes& n : test::webFolderTemplateBytes())
        EXPECT_EQ(bytes.mid(n.offset, n.content.size()).toHex(), n.content.toHex())
            << "offset " << n.offset;
}

TEST(WebFolderLink, TheDriveLinkIsTheTemplatePatchedAtItsFields)
{
    WizardOnMachine wizard;
    ASSERT_NO_THROW(writeDriveLink(wizard.account, wizard.target.installPath));

    // The wizard's default account gives this URL, which the length at 192 and the text from 194
    // must hold.
    const QString url = QStringLiteral("https://webdav.zorva.co.uk/anna.berg");
    EXPECT_EQ(onlineDriveUrl(wizard.account), url);
    const QString icon = QStringLiteral("C:\\Program Files\\zorva\\myDrive.ico");
    const fs::path file = wizard.hostPath(LinkPath);
    const QByteArray bytes = contentOf(file);
    EXPECT_EQ(bytes.toHex(), expectedLink(url, QStringLiteral("my documents"), icon).toHex());
    // The length bytes carry character counts, not byte counts.
    EXPECT_EQ(bytes[192], url.size());
    EXPECT_EQ(bytes[368], icon.size());

    const test::LinkReading link = test::readLink(file);
    ASSERT_TRUE(link.ok) << link.report.toStdString();
    EXPECT_EQ(link["Icon location"], icon);
    // readLink must parse the patched file as a real link, not only match the expected bytes.
    EXPECT_EQ(link["Number of items"], QStringLiteral("3"));
    EXPECT_EQ(link["Shell folder name"], QStringLiteral("My Computer"));
}

TEST(WebFolderLink, EveryTextThatFitsItsFieldGivesALinkAndNoOtherDoes)
{
    const QString url = QStringLiteral("http://webdav.zorva.co.uk/");
    const QString name = QStringLiteral("My Online Drive");
    const QString icon = QStringLiteral("%ProgramFiles%\\zorva\\myDrive.ico");
    const struct
    {
        const char* what;
        QString url;
        QString displayName;
        QString iconPath;
        bool written;
    } cases[] = {
        {"usual texts", url + QStringLiteral("anna"), name, icon, true},
        {"a URL of 86 characters, up to the end of the item list",
         url + QString(60, QLatin1Char('u')), name, icon, true},
        {"a display name of 22 characters", url, QString(22, QLatin1Char('n')), icon, true},
        {"a display name of 23 characters", url, QString(23, QLatin1Char('n')), icon, false},
        {"an icon path of 1 character", url, name, QStringLiteral("i"), true},
        {"an icon path that ends 1 byte before the template", url, name,
         QString(36, QLatin1Char('i')), true},
        {"an icon path that fills the template", url, name, QString(37, QLatin1Char('i')), true},
        {"an icon path that lengthens the file", url, name, QString(38, QLatin1Char('i')), true},
        {"an icon path of 255 characters", url, name, QString(255, QLatin1Char('i')), true},
        {"an icon path of 256 characters", url, name, QString(256, QLatin1Char('i')), false},
        {"an icon path outside the ANSI code page", url, name,
         QStringLiteral("C:\\Z\u014Drva\\d.ico"), false},
        {"an icon path with ANSI letters", url, name, QStringLiteral("C:\\Zörva\\d.ico"), true},
    };
    // The cases trace the limits: 22 display-name characters fit and 23 throw; an icon path of 255
    // is written and 256 throws; a path character with no single-byte form, such as Ō, throws
    // where ö does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh machine per case, so a file left by an earlier case cannot pass for this one.
        WizardOnMachine wizard;
        const fs::path file = wizard.hostPath(LinkPath);
        // For a rejected text, the throw must come before anything is created at the link's path.
        if (!c.written) {
            EXPECT_THROW(writeWebFolderLink(LinkPath, c.url, c.displayName, c.iconPath),
                         std::exception);
            std::error_code ec;
            EXPECT_FALSE(fs::exists(file, ec));
            continue;
        }
        ASSERT_NO_THROW(writeWebFolderLink(LinkPath, c.url, c.displayName, c.iconPath));
        EXPECT_EQ(contentOf(file).toHex(), expectedLink(c.url, c.displayName, c.iconPath).toHex());
        const test::LinkReading link = test::readLink(file);
        ASSERT_TRUE(link.ok) << link.report.toStdString();
        EXPECT_EQ(link["Icon location"], c.iconPath);
    }
}

// The URL is "scheme://webdav." + the account's mail host (a dictionary's domain word
// or a premium host, with the port) + "/" + the address's local part.
TEST(WebFolderLink, EveryDriveUrlTheServiceCanMakeGivesALinkThatReadsBack)
{
    // A host name's longest, as the service profile and the dictionary's domain words
    // take it: 253 characters in labels of up to 63.
    const QString longestHost = QString(63, u'h') + u'.' + QString(63, u'o') + u'.' +
                                QString(63, u's') + u'.' + QString(61, u't');
    // 253 = 63 + 1 + 63 + 1 + 63 + 1 + 61, the longest host name the service profile and the
    // domain words take.
    ASSERT_EQ(longestHost.size(), 253);
    const QString hosts[] = {QStringLiteral("zorva.co.uk.localhost"),
                             QStringLiteral("premiummail.quilmail.fr.localhost"), longestHost};
    // An address of the sign-up's longest with the fewest characters after its "@".
    const QString localParts[] = {QStringLiteral("anna"), QString(35, u'a'),
                                  QString(AddressMaxLength - 1, u'a')};
    const struct
    {
        const char* scheme;
        quint16 port;
    } services[] = {{"http", 80}, {"http", 8480}, {"https", 443}, {"https", 65535}};

    struct KeptProfile
    {
        // Restores the global service profile on scope exit, also when an ASSERT below ends the
        // test early, so later tests start from the profile they expect.
        ServiceProfile kept = serviceProfile();
        ~KeptProfile() { setServiceProfile(kept); }
    } keptProfile;
    // One machine serves all combinations, each writeDriveLink overwriting the same link file.
    WizardOnMachine wizard;
    qsizetype longest = 0;
    for (const auto& service : services) {
        ServiceProfile profile = ServiceProfile::defaults();
        profile.setScheme(QLatin1String(service.scheme));
        profile.setPort(service.port);
        setServiceProfile(profile);
        for (const QString& host : hosts) {
            for (const QString& localPart : localParts) {
                // The mail host is "@" plus the profile's authority for the host, from which
                // onlineDriveUrl takes the host part of the URL.
                wizard.account.serveurWEBDAV = u'@' + profile.authority(host);
                wizard.account.userName = localPart;
                const QString url = onlineDriveUrl(wizard.account);
                SCOPED_TRACE(url.toStdString());
                longest = std::max(longest, url.size());

                ASSERT_NO_THROW(writeDriveLink(wizard.account, wizard.target.installPath));
                const fs::path file = wizard.hostPath(LinkPath);
                const QByteArray bytes = contentOf(file);
                // A URL longer than the template's field grows the file, so its size is checked
                // before the field is read.
                ASSERT_GE(bytes.size(), 194 + 2 * url.size());
                // The length at 192 is a little-endian 16-bit count, and the URL follows at 194 as
                // the string's own UTF-16 code units.
                EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 192), url.size());
                EXPECT_EQ(bytes.mid(194, 2 * url.size()),
                          QByteArray(reinterpret_cast<const char*>(url.utf16()), 2 * url.size()));
                // The reader finds the three items and, after the list, the icon path.
                const test::LinkReading link = test::readLink(file);
                ASSERT_TRUE(link.ok) << link.report.toStdString();
                EXPECT_EQ(link["Number of items"], QStringLiteral("3"));
                EXPECT_EQ(link["Icon location"],
                          QStringLiteral("C:\\Program Files\\zorva\\myDrive.ico"));
            }
        }
    }
    // The longest URL built must be 324 characters, so the combinations did reach the longest one
    // the test expects the service to make.
    EXPECT_EQ(longest, 324);
}

TEST(WebFolderLink, ALinkThatCannotBeMadeThrowsAndLeavesWhatWasThere)
{
    WizardOnMachine wizard;
    // An earlier file at the link's path, which a failed write must leave as it was.
    std::ofstream(wizard.hostPath(LinkPath)) << "an earlier link";

    EXPECT_THROW(writeWebFolderLink(LinkPath, QStringLiteral("http://webdav.zorva.co.uk/anna"),
                                    QString(23, u'n'), QStringLiteral("C:\\d.ico")),
                 std::exception);
    std::ifstream input(wizard.hostPath(LinkPath));
    std::string content;
    std::getline(input, content);
    EXPECT_EQ(content, "an earlier link");
}

TEST(WebFolderLink, TextsBeyondLatinAreWrittenAsUtf16)
{
    WizardOnMachine wizard;
    ASSERT_NO_THROW(writeWebFolderLink(LinkPath, QStringLiteral("http://webdav.zorva.se/\u00e5sa"),
                                       QStringLiteral("Min webbdisk \u20ac"),
                                       QStringLiteral("C:\\d.ico")));
    const QByteArray bytes = contentOf(wizard.hostPath(LinkPath));
    // The euro sign, U+20AC, is the display name's 14th character (index 13), written as ac 20,
    // low byte first.
    EXPECT_EQ(bytes.mid(148 + 2 * 13, 2).toHex(), QByteArray("ac20")); // the euro sign
    // å is the URL's 24th character (index 23) and keeps its zero high byte.
    EXPECT_EQ(bytes.mid(194 + 2 * 23, 2).toHex(), QByteArray("e500"));
}
