#pragma once

#include "machine/MachineProfile.h"
#include "pages/FrmSelectLanguage.h"
#include "pages/Wizard.h"
#include "support/ControlByName.h"
#include "support/TestApplication.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace zrv::test {

// A fresh machine speaking the given language, and the language page loaded on it.
class LanguagePageTest : public ::testing::Test
{
protected:
    LanguagePageTest() { application(); }
    ~LanguagePageTest() override
    {
        m_wizard.flow.reset();
        // Closed pages go now, while the application they belong to is whole.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    setup::FrmSelectLanguage& loadPage(int lcid)
    {
        m_machine.machine().profile().setValue(QString::fromLatin1(MachineProfile::LanguageId),
                                               QString::number(lcid));
        auto& flow = m_wizard.flow;
        flow.reset();
        return flow.reload<setup::FrmSelectLanguage>();
    }

    TestMachine m_machine;
    MessageBoxRecorder m_boxes;
    // Last, so that its pages go before the machine they use.
    setup::Wizard m_wizard;
};

} // namespace zrv::test
