// What the pages once decided themselves, decided by the back end without a window.

#include "TestDictionary.h"
#include "config/AccountSignIn.h"
#include "config/SignUpCaptures.h"
#include "machine/MachineProfile.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

namespace zrv::test {
namespace {

using setup::SignUpCapture;

TEST(NextStepPlan, EachPageOfEachSignUpCapturesAsTabled)
{
    constexpr auto P = SignUpCapture::Password;
    constexpr auto A = SignUpCapture::Address;
    // Leaving happens on the last page (4/4, 3/3) and also at 5/6, while 3.2/4 stays; in the last
    // two rows 3.0999999 plans as 3.1 does, and 2.0000002 of 2.0000001 counts as the last page.
    const struct
    {
        float current;
        float total;
        qint16 type;
        QList<SignUpCapture> captures;
        bool leaves;
    } cases[] = {
        {1.0f, 4.0f, 1, {}, false},
        {2.0f, 4.0f, 1, {A}, false},
        {2.0f, 4.0f, 2, {A}, false},
        {2.0f, 4.0f, 3, {}, false},
        {3.0f, 4.0f, 1, {P, P}, false}, // the page's own number and the free sign-up's rule
        {3.0f, 4.0f, 2, {P}, false},
        {3.1f, 4.0f, 1, {}, false},
        {3.1f, 4.0f, 2, {P}, false},
        {3.2f, 4.0f, 4, {P}, false},
        {4.0f, 4.0f, 1, {A}, true}, // the last page counts as step 5
        {4.0f, 4.0f, 3, {A, A}, true},
        {3.0f, 3.0f, 1, {P, A}, true},
        {5.0f, 6.0f, 2, {A}, true},
        // Numbers read from a page are no exact floats.
        {3.0999999f, 4.0f, 2, {P}, false},
        {2.0000002f, 2.0000001f, 2, {A}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << "/" << c.total << " type " << c.type);
        // nextStepPlan decides from the three numbers alone, so the table checks every page
        // without a window.
        const setup::NextStepPlan plan = setup::nextStepPlan(c.current, c.total, c.type);
        EXPECT_EQ(plan.captures, c.captures);
        EXPECT_EQ(plan.leavesSignUp, c.leaves);
    }
}

// Each sign-in starts with the connection on and a dictionary whose words come back in brackets,
// so a message's text shows which word it was read from.
class SignInTest : public testing::Test
{
protected:
    SignInTest()
    {
        m_machine.machine().profile().setValue(QString::fromLatin1(MachineProfile::Connection),
                                               QStringLiteral("on"));
        // The "zorvacouk" entry holds a local address and port, where the unanswered-check test
        // expects no answer.
        m_language.languageEngine =
            ComPtr<IDispatch>(TestDictionary::create(QHash<QString, QString>{
                {QStringLiteral("appname"), QStringLiteral("[appname]")},
                {QStringLiteral("msgEmailError"), QStringLiteral("[msgEmailError]")},
                {QStringLiteral("connectionFailed"), QStringLiteral("[connectionFailed]")},
                {QStringLiteral("zorvacouk"), QStringLiteral("zorva.co.uk.localhost:1")},
                {QStringLiteral("badcom"), QStringLiteral("evil.example/steal?")},
            }));
    }

    // Every sign-in names the page "Frmsignup", which prefixes each message id, e.g.
    // "Frmsignup.emailError".
    setup::SignInResult signIn(const QString& address, const QString& password)
    {
        return setup::signIn(address, password, m_account, m_language, m_target,
                             QStringLiteral("Frmsignup"));
    }

    TestMachine m_machine;
    setup::Account m_account;
    setup::WizardLanguage m_language;
    setup::InstallTarget m_target;
};

// Each refusal stays on the page with one message, and nothing of the account is kept.
TEST_F(SignInTest, RefusalsStayOnThePageWithTheirMessage)
{
    // The rows show the order of the checks: with no connection even a valid address is refused
    // first, and an address of spaces counts as an empty field; only the first two refusals take
    // their title from the dictionary.
    const struct
    {
        const char* name;
        const char* address;
        const char* password;
        bool connected;
        const char* id;
        const char* text;
        int style;
        const char* title;
    } cases[] = {
        {"no connection", "anna@zorva.co.uk", "pw", false, "Frmsignup.noConnection",
         "[connectionFailed]", MsgBox::Critical, "[appname]"},
        {"empty fields", "  ", "", true, "Frmsignup.emptyFields", "[msgEmailError]", MsgBox::OkOnly,
         "[appname]"},
        {"no @", "anna.zorva.co.uk", "pw", true, "Frmsignup.emailError", "[msgEmailError]",
         MsgBox::OkOnly, "Zorva Inside"},
        {"no dot", "anna@zorva", "pw", true, "Frmsignup.emailError", "[msgEmailError]",
         MsgBox::OkOnly, "Zorva Inside"},
        {"a domain that is no host", "anna@bad.com", "pw", true, "Frmsignup.unknownDomain",
         "[msgEmailError]", MsgBox::OkOnly, "Zorva Inside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection is set per row, so the "off" of the first row does not carry over.
        m_machine.machine().profile().setValue(QString::fromLatin1(MachineProfile::Connection),
                                               c.connected ? QStringLiteral("on")
                                                           : QStringLiteral("off"));
        const setup::SignInResult result =
            signIn(QLatin1String(c.address), QLatin1String(c.password));
        EXPECT_EQ(result.end, setup::SignInResult::End::Stay);
        // ASSERT ends the row on a wrong count, since the checks below read messages[0].
        ASSERT_EQ(result.messages.size(), 1);
        EXPECT_EQ(result.messages[0].id, QLatin1String(c.id));
        EXPECT_EQ(result.messages[0].text, QLatin1String(c.text));
        EXPECT_EQ(result.messages[0].style, c.style);
        EXPECT_EQ(result.messages[0].title, QLatin1String(c.title));
        // A refusal keeps nothing: address, password and version type all stay empty.
        EXPECT_TRUE(m_account.emailUser.isEmpty());
        EXPECT_TRUE(m_account.passUser.isEmpty());
        EXPECT_TRUE(m_target.typeVersion.isEmpty());
    }
}

// A server that does not answer the account check: its message, and the page stays.
TEST_F(SignInTest, AnUnansweredCheckStaysWithTheConnectionMessage)
{
    // Capitals and a trailing space still pass the address checks, so the sign-in reaches the
    // account check.
    const setup::SignInResult result =
        signIn(QStringLiteral("Anna@Zorva.co.uk "), QStringLiteral("pw"));
    EXPECT_EQ(result.end, setup::SignInResult::End::Stay);
    ASSERT_EQ(result.messages.size(), 1);
    EXPECT_EQ(result.messages[0].id, QStringLiteral("Frmsignup.connectionFailed"));
    // The account type is already FREE, yet the address is not kept when the check gets no answer.
    EXPECT_EQ(m_account.accountType, QStringLiteral("FREE"));
    EXPECT_TRUE(m_account.emailUser.isEmpty());
}

} // namespace
} // namespace zrv::test
