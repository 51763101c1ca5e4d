/*
 * Signs up a new account for each offer and language through the unattended installer, then checks
 * that the installation uses that account. Each case writes answers with a fresh login, runs the
 * install, and requires exit code 0 with no messages. It then checks that the setup output names
 * the new address and that the machine holds the expected settings. Last, it asks the service
 * itself to list its accounts.
 */
#include "UnattendedInstallTest.h"

#include <QRandomGenerator>

namespace zrv::test {
namespace {

// One sign-up case: the answers given to the wizard and what the resulting installation must
// record.
struct NewAccount
{
    const char* language;
    const char* offer;
    const char* domain; // of the new address
    const char* type;
    // The paying option the installation should record: 0 for the free offers and 1 or 2 for the
    // paid ones in the cases below.
    int payingOption;
};

class NewAccountInstallTest : public UnattendedInstallTest,
                              public ::testing::WithParamInterface<NewAccount>
{
};

// From the offer page through the service's sign-up pages to the success page: the new
// account is the one installed.
TEST_P(NewAccountInstallTest, SignsUpAndInstallsTheNewAccount)
{
    const NewAccount& c = GetParam();
    // bounded excludes its upper end, so the login is always "new" and six digits, e.g. new482913,
    // which gives each run its own login on the same service.
    const QString login =
        QStringLiteral("new%1").arg(QRandomGenerator::global()->bounded(100000, 999999));
    const QString password = QStringLiteral("pass-") + login;
    const QByteArray answers =
        QStringLiteral("[Wizard]\nLanguage = %1\nAccount = new\n[New]\nOffer = %2\n"
                       "[Form]\nlogin = %3\nfirstname = Ada\nlastname = Lovelace\n"
                       "cardholder = Ada Lovelace\ncardnumber = 4111 1111 1111 1111\n"
                       "terms = yes\npassword = %4\npassword1 = %4\n")
            .arg(QLatin1String(c.language), QLatin1String(c.offer), login, password)
            .toUtf8();
    const Run run = install(answers);
    ASSERT_EQ(run.result.exitCode, 0)
        << run.result.outText().toStdString() << run.result.errText().toStdString();
    EXPECT_TRUE(run.messageIds.isEmpty()) << run.messageIds.join(u' ').toStdString();

    const QString address = login + u'@' + QLatin1String(c.domain);
    EXPECT_TRUE(run.result.outText().contains(QStringLiteral("SetupZI: account ") + address))
        << run.result.outText().toStdString();
    expectInstalled(
        {QLatin1String(c.language), address, password, QLatin1String(c.type), c.payingOption});
    // The account list is read from the service's data folder, so the address is checked on the
    // service side as well as on the machine.
    const ProgramResult accounts =
        runBuilt("zrv-service", {QStringLiteral("account"), QStringLiteral("list"),
                                 QStringLiteral("--data"), service().dataDir()});
    EXPECT_TRUE(accounts.outText().contains(address));
}

INSTANTIATE_TEST_SUITE_P(
    EveryOffer, NewAccountInstallTest,
    ::testing::Values(NewAccount{"English", "free", "zorva.co.uk", "FREE", 0},
                      NewAccount{"English", "max", "zorvamax.co.uk", "PREMIUM", 1},
                      NewAccount{"English", "personal", "zorvamax.co.uk", "PREMIUM", 2},
                      NewAccount{"English", "trial", "zorvamax.co.uk", "PREMIUM", 1},
                      NewAccount{"French", "free", "quilmail.fr", "FREE", 0},
                      NewAccount{"French", "max", "quilmailmax.fr", "PREMIUM", 1},
                      NewAccount{"French", "personal", "quilmailmax.fr", "PREMIUM", 2},
                      NewAccount{"French", "trial", "quilmailmax.fr", "PREMIUM", 1}),
    [](const ::testing::TestParamInfo<NewAccount>& info) {
        // Gives names such as English_free, and each language and offer pair appears once.
        return std::string(info.param.language) + '_' + info.param.offer;
    });

} // namespace
} // namespace zrv::test
