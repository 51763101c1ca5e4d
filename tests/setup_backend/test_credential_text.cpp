#include "config/CredentialText.h"
#include "config/MachineKey.h"
#include "machine/MachineProfile.h"
#include "registry/RegistryStore.h"
#include "support/QtPrinters.h"
#include "support/TestMachine.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zrv;
using namespace zrv::setup;

namespace {

const QString ComputerNameKey =
    QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName");

void setComputerName(const QString& name)
{
    ASSERT_EQ(Machine::current().registry().setValue(
                  HKEY_LOCAL_MACHINE, ComputerNameKey,
                  RegValue::string(QStringLiteral("ComputerName"), name)),
              ERROR_SUCCESS);
}

// Symbols of unpadded Base64 for this many bytes, counted the long way.
qsizetype unpaddedSymbols(qsizetype bytes)
{
    const qsizetype bits = 8 * bytes;
    return bits / 6 + (bits % 6 ? 1 : 0);
}

class CredentialTextTest : public ::testing::Test
{
protected:
    test::TestMachine m_machine;
};

} // namespace

TEST_F(CredentialTextTest, ProtectThenRevealGivesTheTextBackAtTheLengthOf16MoreBytes)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("ab"),
        QStringLiteral("anna@zorva.co.uk"),
        QStringLiteral("anna-free-2004"),
        QStringLiteral("p\u00e4ss w\u00f6rd \u20ac 100"), // ANSI characters beyond ASCII
        QString(300, QLatin1Char('x')),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.size());
        const QString stored = protectCredential(text);
        EXPECT_EQ(stored.size(), unpaddedSymbols(16 + text.size()));
        EXPECT_FALSE(stored.contains(u'='));
        EXPECT_EQ(revealCredential(stored), text);
    }
    EXPECT_EQ(protectCredential(QStringLiteral("a")).size(), 23);
    EXPECT_EQ(protectCredential(QStringLiteral("ab")).size(), 24);
}

TEST_F(CredentialTextTest, TheSameTextNeverGivesTheSameCredentialTextTwice)
{
    // Back to back, well within one tick of any clock: only a random source tells them apart.
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(protectCredential(QStringLiteral("a")));
    EXPECT_EQ(seen.size(), 200);
}

TEST_F(CredentialTextTest, RevealingWhatIsNoCredentialTextFailsCleanly)
{
    const QString garbage[] = {
        QString(),
        QStringLiteral("===="),
        QStringLiteral("!!not base64 at all!!"),
        QStringLiteral("YWJj"),                     // three bytes: no session key
        QStringLiteral("\u20ac\u00e4\u0000\u0001"), // characters outside the alphabet
    };
    for (const QString& text : garbage) {
        QString revealed = QStringLiteral("unset");
        EXPECT_NO_THROW(revealed = revealCredential(text));
        EXPECT_EQ(revealed, QString());
    }
    // Long enough to hold a session key, but never protected: some text, no failure.
    EXPECT_NO_THROW(revealCredential(QString(64, QLatin1Char('Q'))));
}

TEST_F(CredentialTextTest, ACredentialTextOfAnotherMachineDoesNotReveal)
{
    const QString stored = protectCredential(QStringLiteral("anna-free-2004"));
    setComputerName(QStringLiteral("OTHER-PC"));
    EXPECT_NE(revealCredential(stored), QStringLiteral("anna-free-2004"));
}

TEST_F(CredentialTextTest, TheMachineKeyIsTheComputerNameAndTheTwoSettings)
{
    MachineProfile& profile = m_machine.machine().profile();
    profile.setValue(MachineProfile::CredentialKeyShort, QStringLiteral("3132333435")); // "12345"
    profile.setValue(MachineProfile::CredentialKeyLong,
                     QStringLiteral("6162636465666768696A6B")); // "abcdefghijk"
    setComputerName(QStringLiteral("DESK-7"));
    // The Windows values are asked for by a path with a leading backslash, which the
    // registry refuses: they add nothing, whatever they hold.
    EXPECT_EQ(machineKey(), QStringLiteral("DESK-712345abcdefghijk"));

    const QString stored = protectCredential(QStringLiteral("secret"));
    profile.setValue(MachineProfile::CredentialKeyLong, QStringLiteral("6162636465666768696A6C"));
    EXPECT_NE(revealCredential(stored), QStringLiteral("secret"));
}
