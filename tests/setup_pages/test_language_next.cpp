/*
 * Tests for setup::languageNext, the step that runs after a language is chosen. It checks the
 * connection, any earlier installation, the user's rights and a running mail client, then loads
 * the chosen language's dictionary from the setup service. The fixture gives the test machine a
 * connection, makes the machine trust the reference service, and points the service profile at
 * that service's port; the destructor restores the default profile, because the profile is set
 * through a free function and outlives the test. Each test calls next() and inspects its result,
 * the wizard's language and target, and the boxes the recorder captured.
 */
#include "Registry.h"
#include "config/CredentialText.h"
#include "config/LanguageNext.h"
#include "config/ServiceProfileSetting.h"
#include "config/StartTexts.h"
#include "install/Installation.h"
#include "machine/MachineProfile.h"
#include "pages/ShowMessage.h"
#include "pages/Wizard.h"
#include "registry/RegistryStore.h"
#include "service/ServiceProcess.h"
#include "support/ChildProgram.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace zrv::test {
namespace {

using setup::PageFlow;

// A fresh machine with a connection, the reference service, and a wizard as at start.
class LanguageNextTest : public ::testing::Test
{
protected:
    LanguageNextTest()
    {
        // The machine profile reports a connection, so the connection check passes unless a test
        // turns it off.
        profile().setValue(QString::fromLatin1(MachineProfile::Connection), QStringLiteral("on"));
        m_service.trustOn(m_machine.machine());
        ServiceProfile served = ServiceProfile::defaults();
        served.setPort(m_service.port());
        setup::setServiceProfile(served);
    }
    // Later tests would otherwise keep talking to this fixture's service port.
    ~LanguageNextTest() override { setup::setServiceProfile(ServiceProfile::defaults()); }

    MachineProfile& profile() { return m_machine.machine().profile(); }

    // Fills the wizard's language and target from the chosen item. Messages go through
    // setup::showMessage and are captured by the recorder.
    setup::LanguageNextResult next(const char* item = "English")
    {
        return setup::languageNext(m_texts, QString::fromLatin1(item), m_wizard.language,
                                   m_wizard.target, setup::showMessage);
    }

    // Writes a protected EmailUser value under the product's key. The earlier-installation
    // question names this address.
    static void installedBefore(const QString& address)
    {
        setKeyValue(HKEY_CURRENT_USER, QStringLiteral("Software\\zorva\\"),
                    QStringLiteral("EmailUser"), setup::protectCredential(address));
    }

    // True once the language DLL has been written to the test machine's system folder. The tests
    // that stop early expect it absent.
    bool languageServiceDropped()
    {
        return std::filesystem::exists(
            m_machine.machine().mapPath(QStringLiteral("C:\\WINDOWS\\system32\\zrv_language.dll")));
    }

    TestMachine m_machine;
    ServiceProcess m_service;
    MessageBoxRecorder m_boxes;
    // The title and the English start texts handed to languageNext; the tests compare the recorded
    // boxes against them.
    const setup::LanguageNextTexts m_texts{
        QStringLiteral("Zorva Inside"), QString::fromUtf8(setup::EnglishStartTexts::noConnection),
        QString::fromUtf8(setup::EnglishStartTexts::installed),
        QString::fromUtf8(setup::EnglishStartTexts::mailClient)};
    // After the machine, so that the dictionary service it loads goes first.
    setup::Wizard m_wizard;
};

TEST_F(LanguageNextTest, WithoutAConnectionTheProgramEnds)
{
    profile().setValue(QString::fromLatin1(MachineProfile::Connection), QStringLiteral("off"));
    const auto result = next();
    EXPECT_FALSE(result.proceed);
    // A missing connection ends the program as Failed; a No to the earlier-installation question
    // ends it as Cancelled.
    EXPECT_EQ(result.status, PageFlow::Failed);
    ASSERT_EQ(m_boxes.messages().size(), 1);
    EXPECT_EQ(m_boxes.messages()[0].id, QStringLiteral("FrmSelectLanguage.noConnection"));
    EXPECT_EQ(m_boxes.messages()[0].text, m_texts.noConnection);
    EXPECT_EQ(m_boxes.messages()[0].style, MsgBox::Critical);
    EXPECT_EQ(m_boxes.messages()[0].title, QStringLiteral("Zorva Inside"));
    EXPECT_FALSE(languageServiceDropped());
}

TEST_F(LanguageNextTest, AnEarlierInstallationAnsweredNoEndsTheProgram)
{
    installedBefore(QStringLiteral("anna@zorva.co.uk"));
    m_boxes.queueAnswer(QStringLiteral("FrmSelectLanguage.alreadyInstalled"), MsgBox::No);
    const auto result = next();
    EXPECT_FALSE(result.proceed);
    EXPECT_EQ(result.status, PageFlow::Cancelled);
    ASSERT_EQ(m_boxes.messages().size(), 1);
    EXPECT_EQ(m_boxes.messages()[0].style, MsgBox::YesNo);
    // The message shows the address revealed from the protected value, with CRLF line breaks.
    EXPECT_EQ(m_boxes.messages()[0].text,
              QStringLiteral(
                  "Zorva Inside is already installed on this computer\r\nfor the account : "
                  "anna@zorva.co.uk\r\nIf you continue your current Zorva Inside installation\r\n"
                  "will be overwritten and the settings for this account will be lost."));
    EXPECT_FALSE(languageServiceDropped());
}

TEST_F(LanguageNextTest, AnEarlierInstallationAnsweredYesGoesOn)
{
    installedBefore(QStringLiteral("clara@zorva.de"));
    m_boxes.queueAnswer(QStringLiteral("FrmSelectLanguage.alreadyInstalled"), MsgBox::Yes);
    // The item "German" becomes the lower-case language name "german" in the wizard.
    const auto result = next("German");
    EXPECT_TRUE(result.proceed);
    ASSERT_EQ(m_boxes.messages().size(), 1);
    EXPECT_TRUE(
        m_boxes.messages()[0].text.contains(QLatin1String("for the account : clara@zorva.de\r\n")));
    EXPECT_EQ(m_wizard.language.language, QStringLiteral("german"));
}

TEST_F(LanguageNextTest, AStandardUsersMachineEndsWithTheRightsMessage)
{
    // A standard user's rights end the step before any download.
    profile().setValue(QString::fromLatin1(MachineProfile::Rights), QStringLiteral("standard"));
    const auto result = next();
    EXPECT_FALSE(result.proceed);
    ASSERT_EQ(m_boxes.messages().size(), 1);
    EXPECT_EQ(m_boxes.messages()[0].id, QStringLiteral("FrmSelectLanguage.noRights"));
    EXPECT_EQ(m_boxes.messages()[0].text,
              QStringLiteral("Sorry, you don't have the rights to install this application."));
}

TEST_F(LanguageNextTest, ARunningMailClientOfThisMachineEndsTheProgram)
{
    QTemporaryDir folder;
    // A mail client started from the test machine's root makes the step end with the mail-client
    // message.
    ChildProgram mailClient(linkedProgram(folder.path().toStdString(), "msimn.exe"),
                            {QStringLiteral("600")}, m_machine.root());
    const auto result = next();
    EXPECT_FALSE(result.proceed);
    ASSERT_EQ(m_boxes.messages().size(), 1);
    EXPECT_EQ(m_boxes.messages()[0].id, QStringLiteral("FrmSelectLanguage.mailClientRunning"));
    EXPECT_EQ(m_boxes.messages()[0].text, m_texts.outlookRunning);
}

TEST_F(LanguageNextTest, EveryLanguageGetsItsDictionaryFromTheService)
{
    const char* items[] = {"Dutch", "English", "French", "German", "Italian", "Spanish", "Swedish"};
    const setup::WizardLanguage& words = m_wizard.language;
    const setup::InstallTarget& target = m_wizard.target;
    for (const char* item : items) {
        // The engine is cleared before each call so that each language's dictionary is loaded
        // anew.
        m_wizard.language.languageEngine = {};
        const auto result = next(item);
        ASSERT_TRUE(result.proceed) << item;
        const QString language = QString::fromLatin1(item).toLower();
        EXPECT_EQ(words.language, language);
        EXPECT_EQ(target.typeVersion, QStringLiteral("FREE"));
        EXPECT_EQ(target.serveurHTTP, setup::serviceProfile().setupBaseUrl());
        EXPECT_EQ(words.domainSuffix, setup::serviceProfile().domainSuffix(language));
        // The dictionary file's path contains the language as a folder, for example /french/.
        EXPECT_TRUE(
            words.languageFile.contains(QStringLiteral("/") + language + QStringLiteral("/")))
            << qPrintable(words.languageFile);
        EXPECT_FALSE(words.getWord(QStringLiteral("appname")).isEmpty()) << item;
        // French and Swedish use their own brands; every other language uses the default brand.
        EXPECT_EQ(words.brand, language == QLatin1String("french")    ? QStringLiteral("QUIL")
                               : language == QLatin1String("swedish") ? QStringLiteral("FJORN")
                                                                      : QStringLiteral("ZORVA"));
    }
    EXPECT_TRUE(m_boxes.messages().isEmpty());
}

TEST_F(LanguageNextTest, AServiceWithoutTheDescriptorEndsWithLanguageFailure)
{
    // With the service stopped, the last box says "language failure".
    m_service.stop();
    const auto result = next();
    EXPECT_FALSE(result.proceed);
    ASSERT_FALSE(m_boxes.messages().isEmpty());
    EXPECT_EQ(m_boxes.messages().back().text, QStringLiteral("language failure"));
}

// A server failure is told in the install's language, whether the descriptor or the
// dictionary fails; the status and the URL are the cause.
TEST_F(LanguageNextTest, AFailingSetupServerIsToldInTheInstallsLanguage)
{
    const struct
    {
        const char* item;
        const char* path;
        int status;
        const char* text; // the row of the install's language
        const char* title;
    } cases[] = {
        {"English", "/app/zorvainside/oi_setup.xml", 500, setup::EnglishStartTexts::serverFailure,
         "Zorva Inside"},
        {"French", "/app/zorvainside/oi_setup.xml", 503, setup::startTextsOf(1036).serverFailure,
         "QuilMail Inside"},
        {"English", "/app/zorvainside/lang/english/FREE/outlookIntegration.xml", 500,
         setup::EnglishStartTexts::serverFailure, "Zorva Inside"},
    };
    // Each case starts its own service with a fault that answers one path with the given status,
    // and repoints the service profile at it; the fixture's destructor later restores the default
    // profile.
    for (const auto& c : cases) {
        const QString path = QLatin1String(c.path);
        SCOPED_TRACE(path.toStdString());
        ServiceProcess faulty(
            {QStringLiteral("--fault"), QStringLiteral("%1:status=%2").arg(path).arg(c.status)}, {},
            &m_service);
        ASSERT_TRUE(faulty.running()) << faulty.errorOutput().constData();
        ServiceProfile served = ServiceProfile::defaults();
        served.setPort(faulty.port());
        setup::setServiceProfile(served);
        QStringList causes;
        // Causes are collected into a local list. The handler is cleared right after the call,
        // before the list goes out of scope.
        setup::Installation::instance().setCauseHandler(
            [&causes](const QString& cause) { causes.append(cause); });
        m_boxes.clear();
        m_wizard.language.languageEngine = {};

        const auto result = next(c.item);
        setup::Installation::instance().setCauseHandler({});

        EXPECT_FALSE(result.proceed);
        EXPECT_EQ(result.status, PageFlow::Failed);
        // Only the wizard's own boxes, whose ids start with FrmSelectLanguage., are counted; any
        // other box is ignored.
        QList<RecordedMessage> wizardBoxes;
        for (const RecordedMessage& box : m_boxes.messages())
            if (box.id.startsWith(QLatin1String("FrmSelectLanguage.")))
                wizardBoxes.append(box);
        ASSERT_EQ(wizardBoxes.size(), 1);
        EXPECT_EQ(wizardBoxes[0].id, QStringLiteral("FrmSelectLanguage.serverFailure"));
        EXPECT_EQ(wizardBoxes[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(wizardBoxes[0].title, QString::fromLatin1(c.title));
        // For example, status 503 gives "HTTP status 503". At least one collected cause must
        // contain that text and the failing path.
        const QString cause = QStringLiteral("HTTP status %1").arg(c.status);
        EXPECT_TRUE(std::any_of(causes.cbegin(), causes.cend(), [&](const QString& noted) {
            return noted.contains(cause) && noted.contains(path);
        })) << causes.join(u'\n').toStdString();
    }
}

} // namespace
} // namespace zrv::test
