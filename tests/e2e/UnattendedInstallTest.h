#pragma once

#include "InstalledMachine.h"
#include "service/ServiceProcess.h"
#include "support/ProgramRun.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace zrv::test {

// The wizard run unattended and offscreen, as its users run it, on a fresh machine
// against one reference service for the whole suite.
class UnattendedInstallTest : public ::testing::Test
{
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

    // The setup server's base URL ("http://HOST:PORT/app/zorvainside/").
    static QString setupUrl();

    TestMachine m_machine;

private:
    static inline std::unique_ptr<ServiceProcess> s_service;
    static inline std::unique_ptr<QTemporaryDir> s_runtime;
    QTemporaryDir m_files;
};

} // namespace zrv::test
