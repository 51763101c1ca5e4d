#pragma once

#include "InstalledMachine.h"
#include "service/ServiceProcess.h"
#include "support/ProgramRun.h"
#include "support/TestMachine.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace zrv::test {

// The wizard run unattended and offscreen, as its users run it, on a fresh machine
// against one reference service for the whole suite.
class UnattendedInstallTest : public ::testing::Test
{
public:
    // An account as typed, and what the service says of it.
    struct Account
    {
        QString language; // the language list's item
        QString address;
        QString password;
        QString type; // FREE or PREMIUM
        int payingOption = 0;
    };

protected:
    struct Run
    {
        ProgramResult result;
        QStringList messageIds; // the boxes shown, in order
    };

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // The suite's service; a suite that needs service faults makes its own.
    static ServiceProcess& service() { return *s_service; }

    UnattendedInstallTest();

    // Runs the wizard with these answers (an INI text) on the test's machine.
    Run install(const QByteArray& answers, int timeoutMs = 300000);

    // A fresh machine at root, as a user prepares one: made, trusting the service's
    // authority, with the mail clients a Windows machine comes with.
    static bool makeMachine(const QString& root);

    // The setup server's base URL ("http://HOST:PORT/app/zorvainside/").
    static QString setupUrl();

    // Everything an installation of the account leaves on the machine into the default
    // folder, with the install options and the success page left as they start.
    void expectInstalled(const Account& account);

    TestMachine m_machine;

private:
    std::filesystem::path hostPath(const QString& windowsPath);
    QStringList linksIn(const QString& windowsFolder);

    static inline std::unique_ptr<ServiceProcess> s_service;
    static inline std::unique_ptr<QTemporaryDir> s_runtime;
    QTemporaryDir m_files;
};

} // namespace zrv::test
