/*
 * Checks MachineProfile, a machine's settings kept in machine.ini, and the helpers that turn
 * locale names into Windows language identifiers. MachineProfileTest gives each test its own
 * temporary folder. A profile answers with defaults before its file exists and writes through
 * setValue or writeMissingDefaults. It refuses unusable values with ProfileError and leaves the
 * file unchanged. Hand-edited values it cannot use fall back to the defaults.
 */
#include "machine/LanguageIdentifier.h"
#include "machine/MachineProfile.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using zrv::ConnectionMode;
using zrv::MachineProfile;
using zrv::ProfileError;
using zrv::UserRights;

namespace {

class MachineProfileTest : public ::testing::Test
{
protected:
    // Only names the file; no file exists until a profile writes one.
    fs::path iniFile() const { return fs::path(m_dir.path().toStdString()) / "machine.ini"; }
    // Empty when the file cannot be opened, so before-and-after comparisons also work on a missing
    // file.
    QByteArray fileBytes() const
    {
        QFile file(QString::fromStdString(iniFile().string()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(MachineProfileTest, AFreshProfileAnswersWithDefaults)
{
    const MachineProfile profile(iniFile());
    EXPECT_FALSE(profile.exists());
    EXPECT_EQ(profile.computerName(), "ZORVA-PC");
    EXPECT_EQ(profile.userName(), "User");
    EXPECT_EQ(profile.currentVersion(), "5.1");
    EXPECT_EQ(profile.currentBuildNumber(), "2600");
    // A default languageId of 0 leaves the language to the host locale, as the Machine test shows.
    EXPECT_EQ(profile.languageId(), 0);
    EXPECT_EQ(profile.connectionMode(), ConnectionMode::Auto);
    EXPECT_EQ(profile.rights(), UserRights::Administrator);
    // The product id must be digit groups of 5, 3, 7 and 5 joined by hyphens.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{5}-\\d{3}-\\d{7}-\\d{5}$"))
                    .match(profile.productId())
                    .hasMatch())
        << profile.productId().toStdString();
    // The crypto entries are kept as hex text; the test decodes them and compares them with fixed
    // bytes.
    EXPECT_EQ(QByteArray::fromHex(profile.value("Crypto/DefaultPassword").toLatin1()),
              QByteArray("Zorva!Inside#2003-k7"));
    EXPECT_EQ(QByteArray::fromHex(profile.value("Crypto/CredentialKeyShort").toLatin1()),
              QByteArray("ZrvK5"));
    EXPECT_EQ(QByteArray::fromHex(profile.value("Crypto/CredentialKeyLong").toLatin1()),
              QByteArray("Inside!2003"));
    // An unknown key reads as an empty string.
    EXPECT_EQ(profile.value("No/SuchKey"), QString());
}

TEST_F(MachineProfileTest, WrittenValuesSurviveReopening)
{
    {
        MachineProfile profile(iniFile());
        profile.writeMissingDefaults();
        // Key case is ignored, so machine/computername sets ComputerName, and OFF reads back as
        // Off. A comma and ampersand survive the file, and an unknown key is kept.
        profile.setValue("machine/computername", "OFFICE-7");
        profile.setValue(MachineProfile::Connection, "OFF");
        profile.setValue(MachineProfile::RegisteredOrganization, "Smith, Jones & Co.");
        profile.setValue("Tools/Custom", "kept");
    }
    const MachineProfile reopened(iniFile());
    EXPECT_TRUE(reopened.exists());
    EXPECT_EQ(reopened.computerName(), "OFFICE-7");
    EXPECT_EQ(reopened.connectionMode(), ConnectionMode::Off);
    EXPECT_EQ(reopened.registeredOrganization(), "Smith, Jones & Co.");
    EXPECT_EQ(reopened.value("Tools/Custom"), "kept");
    EXPECT_EQ(reopened.userName(), "User");
    // writeMissingDefaults puts the defaults into the file itself, not only into what the profile
    // answers.
    EXPECT_TRUE(fileBytes().contains("UserName=User")) << fileBytes().toStdString();
}

TEST_F(MachineProfileTest, RefusesUnusableValuesAndKeepsTheFile)
{
    MachineProfile profile(iniFile());
    profile.writeMissingDefaults();
    const QByteArray before = fileBytes();
    // Each row breaks one rule. The computer name is empty, 17 characters long, or contains a
    // space. The product id's third group has six digits. The language id is 70000 or written in
    // hex. Connection and Rights hold unknown words. The crypto values have the wrong length or
    // are not hex. The user name is a dot name, has a backslash or ends in a space. The owner has
    // a line break.
    const struct
    {
        const char* key;
        QString value;
    } cases[] = {
        {MachineProfile::ComputerName, ""},
        {MachineProfile::ComputerName, "TOO-LONG-A-NAME-X"},
        {MachineProfile::ComputerName, "has space"},
        {MachineProfile::ProductId, "12345-640-123456-12345"},
        {MachineProfile::LanguageId, "70000"},
        {MachineProfile::LanguageId, "0x407"},
        {MachineProfile::Connection, "maybe"},
        {MachineProfile::Rights, "guest"},
        {MachineProfile::Rights, ""},
        {MachineProfile::DefaultPassword, QString(39, QLatin1Char('a'))},
        {MachineProfile::DefaultPassword, QString(40, QLatin1Char('g'))},
        {MachineProfile::CredentialKeyShort, QString(12, QLatin1Char('a'))},
        {MachineProfile::CredentialKeyLong, "secret"},
        {MachineProfile::UserName, ".."},
        {MachineProfile::UserName, "a\\b"},
        {MachineProfile::UserName, "User "},
        {MachineProfile::RegisteredOwner, "line\nbreak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.toStdString());
        EXPECT_THROW(profile.setValue(c.key, c.value), ProfileError);
    }
    // After every refusal the file's bytes equal those taken before, so no refused value is
    // written.
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(MachineProfileTest, ASecretStaysOutOfTheRefusal)
{
    MachineProfile profile(iniFile());
    try {
        profile.setValue(MachineProfile::DefaultPassword, "secret-password");
        FAIL() << "accepted";
    } catch (const ProfileError& error) {
        // The refusal message must not echo the rejected password.
        EXPECT_EQ(std::string(error.what()).find("secret-password"), std::string::npos);
    }
}

TEST_F(MachineProfileTest, AHandEditedUnusableValueGivesTheDefault)
{
    // In a hand-written file, an invalid computer name falls back to ZORVA-PC. Usable values are
    // still read, in any letter case such as On.
    std::ofstream(iniFile())
        << "[Machine]\nComputerName=not a name!\n"
        << "[Network]\nConnection=On\n[User]\nLanguageId=1053\nRights=Standard\n";
    const MachineProfile profile(iniFile());
    EXPECT_EQ(profile.computerName(), "ZORVA-PC");
    EXPECT_EQ(profile.connectionMode(), ConnectionMode::On);
    EXPECT_EQ(profile.languageId(), 1053);
    EXPECT_EQ(profile.rights(), UserRights::Standard);
}

TEST_F(MachineProfileTest, AProfileThatCannotBeWrittenThrows)
{
    // A directory at the file's path makes the write fail, which setValue reports by throwing
    // ProfileError.
    fs::create_directories(iniFile()); // a folder where the file should be
    MachineProfile profile(iniFile());
    EXPECT_THROW(profile.setValue(MachineProfile::ComputerName, "OTHER"), ProfileError);
}

TEST(LanguageIdentifier, LocaleNamesGiveWindowsLanguageIdentifiers)
{
    // Encoding and @modifier suffixes are ignored. A language alone, such as de or es, gets the
    // identifier listed for it. An unknown country, as in fr_XX, gets the same identifier as
    // fr_FR. C, POSIX, empty and unknown locales all give 1033.
    const struct
    {
        const char* locale;
        std::uint16_t id;
    } cases[] = {
        {"de_DE.UTF-8", 1031},
        {"de_AT", 3079},
        {"de_CH.utf8", 2055},
        {"de", 1031},
        {"de_DE@euro", 1031},
        {"en_US.UTF-8", 1033},
        {"en_GB", 2057},
        {"en_AU", 3081},
        {"fr_FR", 1036},
        {"fr_CA.UTF-8", 3084},
        {"fr_BE", 2060},
        {"it_IT", 1040},
        {"it_CH", 2064},
        {"nl_NL", 1043},
        {"nl_BE", 2067},
        {"sv_SE", 1053},
        {"sv_SE.UTF-8", 1053},
        {"sv_FI", 2077},
        {"es_ES", 3082},
        {"es_MX", 2058},
        {"es_AR", 11274},
        {"es", 3082},
        {"pt_BR", 1046},
        {"ja_JP.eucJP", 1041},
        {"fr_XX", 1036},
        {"C", 1033},
        {"C.UTF-8", 1033},
        {"POSIX", 1033},
        {"", 1033},
        {"xx_YY", 1033},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(zrv::languageIdForLocale(QString::fromLatin1(c.locale)), c.id);
    }
}

TEST(LanguageIdentifier, HostLocaleFollowsThePosixOrder)
{
    const struct
    {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"de_DE.UTF-8", "fr_FR", "it_IT", "de_DE.UTF-8"},
        {"", "fr_FR", "it_IT", "fr_FR"},
        {"", "", "sv_SE", "sv_SE"},
        {"", "", "", ""},
    };
    // The first non-empty of LC_ALL, LC_MESSAGES and LANG wins, and all empty gives an empty name;
    // the three variables are saved here and restored after the loop.
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
    for (const auto& c : cases) {
        qputenv("LC_ALL", c.lcAll);
        qputenv("LC_MESSAGES", c.lcMessages);
        qputenv("LANG", c.lang);
        EXPECT_EQ(zrv::hostLocaleName(), QString::fromLatin1(c.expected));
    }
    qputenv("LC_ALL", saved[0]);
    qputenv("LC_MESSAGES", saved[1]);
    qputenv("LANG", saved[2]);
}

} // namespace
