#pragma once

#include "config/LanguageNext.h"
#include "config/ServiceProfileSetting.h"
#include "config/StartTexts.h"
#include "machine/MachineProfile.h"
#include "pages/ShowMessage.h"
#include "pages/Wizard.h"
#include "service/ServiceProcess.h"
#include "support/ControlByName.h"
#include "support/TestApplication.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace zrv::test {

// A fresh machine with a connection, the reference service, and the wizard prepared as
// the language page's Next leaves it: language fields, brand, and the service's
// dictionary of the language loaded. The pages after the language page start from here.
class WizardPageTest : public ::testing::Test
{
protected:
    // The service's extra arguments ("--fault ...") are for pages facing a faulty service.
    explicit WizardPageTest(const QStringList& serviceArguments = {}) : m_service(serviceArguments)
    {
        application();
        m_service.trustOn(m_machine.machine());
        m_machine.machine().profile().setValue(QString::fromLatin1(MachineProfile::Connection),
                                               QStringLiteral("on"));
        ServiceProfile served = ServiceProfile::defaults();
        served.setPort(m_service.port());
        setup::setServiceProfile(served);
    }
    ~WizardPageTest() override
    {
        m_wizard.flow.reset();
        m_wizard.signUp.reset();
        // Closed pages go now, while the application they belong to is whole.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setup::setServiceProfile(ServiceProfile::defaults());
    }

    // Runs the language page's Next for the list item ("English", "French", ...).
    void chooseLanguage(const char* item)
    {
        setup::WizardLanguage& language = m_wizard.language;
        language.languageEngine = {};
        language.language.clear();
        language.languageFile.clear();
        const setup::LanguageNextTexts texts{
            QStringLiteral("Zorva Inside"),
            QString::fromUtf8(setup::EnglishStartTexts::noConnection),
            QString::fromUtf8(setup::EnglishStartTexts::installed),
            QString::fromUtf8(setup::EnglishStartTexts::mailClient)};
        const auto result = setup::languageNext(texts, QString::fromLatin1(item), m_wizard.language,
                                                m_wizard.target, setup::showMessage);
        ASSERT_TRUE(result.proceed) << item;
    }

    TestMachine m_machine;
    ServiceProcess m_service;
    MessageBoxRecorder m_boxes;
    // Last, so that its pages go before the machine and the service they use.
    setup::Wizard m_wizard;
};

} // namespace zrv::test
