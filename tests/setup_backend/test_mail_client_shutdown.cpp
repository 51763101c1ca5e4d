/*
 * Tests which mail client processes the shutdown calls see and end, by starting child programs
 * under chosen process names and checking each call's result. Every child runs under a machine
 * root, and processes under another root must stay unseen by every call. A process that a call
 * ends is expected to finish by SIGKILL, and any other must be left alone.
 */
#include "install/MailClientShutdown.h"
#include "support/ChildProgram.h"
#include "support/TestMachine.h"

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zrv;
using namespace zrv::setup;
namespace fs = std::filesystem;

namespace {

class MailClientShutdownTest : public ::testing::Test
{
protected:
    // A process listed by name, of this test's machine unless another root is given.
    std::unique_ptr<test::ChildProgram> start(const char* name, const fs::path& root = {})
    {
        // Programs live in a bin folder beside the machine root; a name with no file there is made
        // by test::linkedProgram, so any process name in the tables can be started.
        const fs::path folder = m_machine.root().parent_path() / "bin";
        fs::path program = folder / name;
        if (!fs::exists(program))
            program = test::linkedProgram(folder, name);
        // The root given here decides whose process it is: this machine's root unless another is
        // passed.
        return std::make_unique<test::ChildProgram>(program, QStringList{"300"},
                                                    root.empty() ? m_machine.root() : root);
    }
    fs::path otherRoot() const { return m_machine.root().parent_path() / "other-machine"; }

    test::TestMachine m_machine;
};

TEST_F(MailClientShutdownTest, MailClientsAreFoundByNameAndOnlyOfficeOutlookIsEnded)
{
    // The rows show the name rules: case does not matter and text after "outlook.exe" still
    // matches, but "OUTLOOK" without the extension does not; msimn.exe counts as a mail client yet
    // killFirstOutlook never ends it.
    const struct
    {
        const char* name;
        bool mailClient;
        bool outlook;
    } cases[] = {
        {"OUTLOOK.EXE", true, true}, {"outlook.exe", true, true}, {"Outlook.exe.old", true, true},
        {"msimn.exe", true, false},  {"MSIMN.EXE", true, false},  {"notepad.exe", false, false},
        {"OUTLOOK", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto process = start(c.name);
        EXPECT_EQ(isMailClientRunning(), c.mailClient);
        EXPECT_EQ(killFirstOutlook(), c.outlook);
        if (c.outlook) {
            EXPECT_EQ(process->waitForEnd(), SIGKILL);
        } else {
            // A process that killFirstOutlook did not end must survive killAllOutlook as well.
            killAllOutlook();
            EXPECT_TRUE(process->leftAlone());
        }
        // Every row must end with no mail client seen, so no row's process carries over into the
        // next.
        EXPECT_FALSE(isMailClientRunning());
    }
}

TEST_F(MailClientShutdownTest, AnotherMachinesMailClientsAreNeitherSeenNorEnded)
{
    auto theirOutlook = start("OUTLOOK.EXE", otherRoot());
    auto theirExpress = start("msimn.exe", otherRoot());
    EXPECT_FALSE(isMailClientRunning());
    EXPECT_FALSE(killFirstOutlook());
    killAllOutlook();
    // Neither a kill by name nor a kill by the other process's own identifier ends it.
    killProcessByName(QStringLiteral("OUTLOOK.EXE"));
    EXPECT_FALSE(killProcess(theirOutlook->pid(), 0));
    EXPECT_TRUE(theirOutlook->leftAlone());
    EXPECT_TRUE(theirExpress->leftAlone());
}

TEST_F(MailClientShutdownTest, KillAllOutlookEndsEveryOutlookAndNothingElse)
{
    auto first = start("OUTLOOK.EXE");
    auto express = start("msimn.exe");
    auto second = start("outlook.exe");
    auto theirs = start("OUTLOOK.EXE", otherRoot());
    killAllOutlook();
    EXPECT_EQ(first->waitForEnd(), SIGKILL);
    EXPECT_EQ(second->waitForEnd(), SIGKILL);
    EXPECT_TRUE(express->leftAlone());
    EXPECT_TRUE(theirs->leftAlone());
}

TEST_F(MailClientShutdownTest, KillAllOutlookGivesUpAfterItsRoundsAndSaysSo)
{
    // More Outlook processes than rounds: as if each one ended were started again.
    std::vector<std::unique_ptr<test::ChildProgram>> outlooks;
    // With <= the loop starts KillAllOutlookRounds + 1 processes, e.g. 4 for 3 rounds, one more
    // than the rounds can end.
    for (int i = 0; i <= KillAllOutlookRounds; ++i)
        outlooks.push_back(start("OUTLOOK.EXE"));
    // Tracing is switched on only around this call and unset before the checks.
    qputenv("ZRV_DEBUG", "1");
    testing::internal::CaptureStderr();
    killAllOutlook();
    const std::string trace = testing::internal::GetCapturedStderr();
    qunsetenv("ZRV_DEBUG");
    EXPECT_NE(trace.find("given up"), std::string::npos) << trace;
    int running = 0;
    for (auto& outlook : outlooks)
        running += outlook->leftAlone() ? 1 : 0;
    EXPECT_GE(running, 1);
}

TEST_F(MailClientShutdownTest, TheWholeProcessListIsSearched)
{
    std::vector<std::unique_ptr<test::ChildProgram>> others;
    // A hundred other processes started first put the Outlook process far down the list.
    for (int i = 0; i < 100; ++i)
        others.push_back(start("explorer.exe"));
    auto outlook = start("OUTLOOK.EXE");
    // The fragment "ook.EXE", in other case, still ends "OUTLOOK.EXE", so the name is matched by
    // part and without regard to case.
    killProcessByName(QStringLiteral("ook.EXE"));
    EXPECT_EQ(outlook->waitForEnd(), SIGKILL);
    EXPECT_TRUE(others.front()->leftAlone());
}

TEST_F(MailClientShutdownTest, KillProcessEndsOnlyAProcessOfThisMachineGivenByItsIdentifier)
{
    auto byWindow = start("OUTLOOK.EXE");
    // A second argument other than 0 makes killProcess refuse even a process of this machine, and
    // identifier 0 is refused as well.
    EXPECT_FALSE(killProcess(byWindow->pid(), 0x10024));
    EXPECT_FALSE(killProcess(0, 0));
    killProcessByName(QString());
    EXPECT_TRUE(byWindow->leftAlone());

    auto byIdentifier = start("OUTLOOK.EXE");
    // Only an identifier of this machine with 0 as second argument ends the process.
    EXPECT_TRUE(killProcess(byIdentifier->pid(), 0));
    EXPECT_EQ(byIdentifier->waitForEnd(), SIGKILL);
}

} // namespace
