/*
 * Installs an existing account in each language, once as a free account and once as a premium one.
 * Each run must end with exit code 0, raise no messages and leave the machine set up as the
 * account says. The answers are built from the same parameter that is checked, so the case table
 * alone decides both what is answered and what is expected.
 */
#include "UnattendedInstallTest.h"

namespace zrv::test {
namespace {

using Account = UnattendedInstallTest::Account;

class InstalledAccountTest : public UnattendedInstallTest
{
protected:
    // Answers for the wizard's existing-account path: the language, then the address and password
    // under [Existing]. No [Messages] section is given, so any question the run raises has no
    // answer.
    static QByteArray existingAnswers(const Account& account)
    {
        return QStringLiteral("[Wizard]\nLanguage = %1\nAccount = existing\n[Existing]\nAddress = "
                              "%2\nPassword = %3\n")
            .arg(account.language, account.address, account.password)
            .toUtf8();
    }
};

class ExistingAccountTest : public InstalledAccountTest,
                            public ::testing::WithParamInterface<Account>
{
};

TEST_P(ExistingAccountTest, InstallsAsTheAccountAsks)
{
    const Account& account = GetParam();
    const Run run = install(existingAnswers(account));
    ASSERT_EQ(run.result.exitCode, 0)
        << run.result.outText().toStdString() << run.result.errText().toStdString();
    EXPECT_TRUE(run.messageIds.isEmpty()) << run.messageIds.join(u' ').toStdString();
    // The Account that produced the answers is also the expectation, so its language, address,
    // password, type and paying option are all checked.
    expectInstalled(account);
}

// Every language with a free and a premium account; the dictionaries of every language
// know the domains of every country.
INSTANTIATE_TEST_SUITE_P(
    EveryLanguage, ExistingAccountTest,
    ::testing::Values(Account{"English", "anna@zorva.co.uk", "anna-free-2004", "FREE", 0},
                      Account{"English", "ben@zorvamax.co.uk", "ben-max-2004", "PREMIUM", 1},
                      Account{"French", "elise@quilmail.fr", "elise-libre-2004", "FREE", 0},
                      Account{"French", "fabien@quilmailmax.fr", "fabien-max-2004", "PREMIUM", 1},
                      Account{"German", "clara@zorva.de", "clara-frei-2004", "FREE", 0},
                      Account{"German", "dieter@zorvamax.de", "dieter-max-2004", "PREMIUM", 2},
                      Account{"Swedish", "greta@fjorn.se", "greta-fri-2004", "FREE", 0},
                      Account{"Swedish", "hugo@fjornmax.se", "hugo-max-2004", "PREMIUM", 1},
                      Account{"Dutch", "ines@zorva.nl", "ines-gratis-2004", "FREE", 0},
                      Account{"Dutch", "luca@zorvamax.it", "luca-max-2004", "PREMIUM", 2},
                      Account{"Italian", "noah@zorva.at", "noah-frei-2004", "FREE", 0},
                      Account{"Italian", "luca@zorvamax.it", "luca-max-2004", "PREMIUM", 2},
                      Account{"Spanish", "marta@zorva.es", "marta-gratis-2004", "FREE", 0},
                      Account{"Spanish", "hugo@fjornmax.se", "hugo-max-2004", "PREMIUM", 1}),
    [](const ::testing::TestParamInfo<Account>& info) {
        // Gives names such as English_FREE. Some addresses appear under two languages, so the name
        // comes from the language and type, which are unique per case.
        return (info.param.language + u'_' + info.param.type).toStdString();
    });

} // namespace
} // namespace zrv::test
