#include "config/CredentialText.h"
#include "config/DictionaryWord.h"
#include "config/ServiceProfileSetting.h"
#include "config/WizardState.h"
#include "machine/MachineProfile.h"
#include "pages/LanguageNext.h"
#include "pages/PageFlow.h"
#include "pages/StartTexts.h"
#include "registry/RegistryStore.h"
#include "Registry.h"
#include "service/ServiceProcess.h"
#include "support/ChildProgram.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace zrv::test {
namespace {

using setup::PageFlow;
using setup::WizardState;

// A fresh machine with a connection, the reference service, and the wizard state's
// language fields cleared as at start.
class LanguageNextTest : public ::testing::Test
{
protected:
    LanguageNextTest()
    {
        profile().setValue(QString::fromLatin1(MachineProfile::Connection), QStringLiteral("on"));
        ServiceProfile served = ServiceProfile::defaults();
        served.setPort(m_service.port());
        setup::setServiceProfile(served);
        WizardState& state = WizardState::instance();
        state.languageEngine = {};
        state.language.clear();
        state.languageFile.clear();
    }
    ~LanguageNextTest() override { setup::setServiceProfile(ServiceProfile::defaults()); }

    MachineProfile& profile() { return m_machine.machine().profile(); }

    setup::LanguageNextResult next(const char* item = "English")
    {
        return setup::languageNext(m_texts, QString::fromLatin1(item));
    }

    static void installedBefore(const QString& address)
    {
        setKeyValue(HKEY_CURRENT_USER, QStringLiteral("Software\\zorva\\"), QStringLiteral("EmailUser"),
                    setup::protectCredential(address));
    }

    bool languageServiceDropped()
    {
        return std::filesystem::exists(
            m_machine.machine().mapPath(QStringLiteral("C:\\WINDOWS\\system32\\zrv_language.dll")));
    }

    TestMachine m_machine;
    ServiceProcess m_service;
    MessageBoxRecorder m_boxes;
    const setup::LanguageNextTexts m_texts{
        QStringLiteral("Zorva Inside"), QString::fromUtf8(setup::EnglishStartTexts::noConnection),
        QString::fromUtf8(setup::EnglishStartTexts::installed),
        QString::fromUtf8(setup::EnglishStartTexts::mailClient)};
};

TEST_F(LanguageNextTest, WithoutAConnectionTheProgramEnds)
{
    profile().setValue(QString::fromLatin1(MachineProfile::Connection), QStringLiteral("off"));
    const auto result = next();
    EXPECT_FALSE(result.proceed);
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
    EXPECT_EQ(m_boxes.messages()[0].text,
              QStringLiteral("Zorva Inside is already installed on this computer\r\nfor the account : "
                             "anna@zorva.co.uk\r\nIf you continue your current Zorva Inside installation\r\n"
                             "will be overwritten and the settings for this account will be lost."));
    EXPECT_FALSE(languageServiceDropped());
}

TEST_F(LanguageNextTest, AnEarlierInstallationAnsweredYesGoesOn)
{
    installedBefore(QStringLiteral("clara@zorva.de"));
    m_boxes.queueAnswer(QStringLiteral("FrmSelectLanguage.alreadyInstalled"), MsgBox::Yes);
    const auto result = next("German");
    EXPECT_TRUE(result.proceed);
    ASSERT_EQ(m_boxes.messages().size(), 1);
    EXPECT_TRUE(m_boxes.messages()[0].text.contains(QLatin1String("for the account : clara@zorva.de\r\n")));
    EXPECT_EQ(WizardState::instance().language, QStringLiteral("german"));
}

TEST_F(LanguageNextTest, AStandardUsersMachineEndsWithTheRightsMessage)
{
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
    ChildProgram mailClient(linkedProgram(folder.path().toStdString(), "msimn.exe"), {QStringLiteral("600")},
                            m_machine.root());
    const auto result = next();
    EXPECT_FALSE(result.proceed);
    ASSERT_EQ(m_boxes.messages().size(), 1);
    EXPECT_EQ(m_boxes.messages()[0].id, QStringLiteral("FrmSelectLanguage.mailClientRunning"));
    EXPECT_EQ(m_boxes.messages()[0].text, m_texts.outlookRunning);
}

TEST_F(LanguageNextTest, EveryLanguageGetsItsDictionaryFromTheService)
{
    const char* items[] = {"Dutch", "English", "French", "German", "Italian", "Spanish", "Swedish"};
    WizardState& state = WizardState::instance();
    for (const char* item : items) {
        state.languageEngine = {};
        const auto result = next(item);
        ASSERT_TRUE(result.proceed) << item;
        const QString language = QString::fromLatin1(item).toLower();
        EXPECT_EQ(state.language, language);
        EXPECT_EQ(state.typeVersion, QStringLiteral("FREE"));
        EXPECT_EQ(state.serveurHTTP, setup::serviceProfile().setupBaseUrl());
        EXPECT_EQ(state.domainSuffix, setup::serviceProfile().domainSuffix(language));
        EXPECT_TRUE(state.languageFile.contains(QStringLiteral("/") + language + QStringLiteral("/")))
            << qPrintable(state.languageFile);
        EXPECT_FALSE(setup::getWord(QStringLiteral("appname")).isEmpty()) << item;
        EXPECT_EQ(state.brand, language == QLatin1String("french")    ? QStringLiteral("QUIL")
                               : language == QLatin1String("swedish") ? QStringLiteral("FJORN")
                                                                      : QStringLiteral("ZORVA"));
    }
    EXPECT_TRUE(m_boxes.messages().isEmpty());
}

TEST_F(LanguageNextTest, AServiceWithoutTheDescriptorEndsWithLanguageFailure)
{
    m_service.stop();
    const auto result = next();
    EXPECT_FALSE(result.proceed);
    ASSERT_FALSE(m_boxes.messages().isEmpty());
    EXPECT_EQ(m_boxes.messages().back().text, QStringLiteral("language failure"));
}

} // namespace
} // namespace zrv::test
