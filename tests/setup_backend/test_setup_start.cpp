// A start of the wizard that finds a run it cannot undo: it says so once, and from the
// next start on the user decides between trying again and closing that run.

#include "install/Installation.h"
#include "install/SetupStart.h"
#include "machine/InstallJournal.h"
#include "machine/InstallLog.h"
#include "support/QtPrinters.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"
#include "xml/XmlDocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zrv;
using namespace zrv::setup;
using namespace zrv::test;
namespace fs = std::filesystem;

namespace {

const QString Shared = QStringLiteral("C:\\WINDOWS\\system32\\shared.xml");
const QString Question = QStringLiteral("SetupZI.notUndone");
const QString Recovered = QStringLiteral("SetupZI.recovered");

void writeXml(const char* text)
{
    XmlDocument document;
    ASSERT_TRUE(document.loadXML(QString::fromLatin1(text)));
    document.save(Machine::current().mapPath(Shared));
}

QString sharedText()
{
    QFile file(QString::fromStdString(Machine::current().mapPath(Shared).string()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct Start
{
    QStringList asked;    // the questions' ids
    QStringList messages; // the ids of what the page shows after
    QList<int> styles;
};

class SetupStartTest : public ::testing::Test
{
protected:
    SetupStartTest()
    {
        writeXml("<old/>");
        {
            InstallJournal killed(m_machine.root());
            killed.open(QStringLiteral("SetupZI"));
            writeXml("<new/>");
        }
        // The old bytes are gone: the file cannot be set back, until they return.
        const fs::path backups = InstallJournal(m_machine.root()).backupFolder();
        fs::rename(backups, m_kept.path().toStdString() + "/backups");
    }
    ~SetupStartTest() override { Installation::instance().reset(); }

    // A start of the wizard, its question answered so; the run it opens is left unchanged.
    Start start(int answer)
    {
        Installation& installation = Installation::instance();
        installation.reset();
        installation.enable();
        Start start;
        const SetupStart outcome = startSetup(QStringLiteral("FrmSelectLanguage"),
                                              [&start, answer](const Message& message) {
                                                  start.asked << message.id;
                                                  return answer;
                                              });
        EXPECT_TRUE(outcome.proceed);
        for (const Message& message : outcome.messages) {
            start.messages << message.id;
            start.styles << message.style;
        }
        installation.finish(0);
        return start;
    }

    void bringBackups()
    {
        fs::rename(m_kept.path().toStdString() + "/backups",
                   InstallJournal(m_machine.root()).backupFolder());
    }

    QString installLog()
    {
        QFile log(QString::fromStdString(
            InstallLog::besideJournal(InstallJournal(m_machine.root())).string()));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    TestMachine m_machine;
    QTemporaryDir m_kept;
};

TEST_F(SetupStartTest, TheFirstStartTellsAndTheNextAsksUntilTheRunIsSettled)
{
    const Start first = start(MsgBox::Yes);
    EXPECT_EQ(first.asked, QStringList());
    EXPECT_EQ(first.messages, QStringList{Recovered});
    EXPECT_TRUE(first.styles.value(0) & MsgBox::Exclamation);

    // Yes with the old bytes still gone: tried again and told again; the next start asks
    // again.
    const Start retried = start(MsgBox::Yes);
    EXPECT_EQ(retried.asked, QStringList{Question});
    EXPECT_EQ(retried.messages, QStringList{Recovered});
    EXPECT_EQ(start(MsgBox::Yes).asked, QStringList{Question});

    // Once they are back, Yes undoes the run, and no later start hears of it.
    bringBackups();
    const Start undone = start(MsgBox::Yes);
    EXPECT_EQ(undone.asked, QStringList{Question});
    EXPECT_EQ(undone.messages, QStringList{Recovered});
    EXPECT_FALSE(undone.styles.value(0) & MsgBox::Exclamation);
    EXPECT_TRUE(sharedText().contains(QLatin1String("<old/>"))) << sharedText().toStdString();
    const Start after = start(MsgBox::Yes);
    EXPECT_EQ(after.asked, QStringList());
    EXPECT_EQ(after.messages, QStringList());
}

TEST_F(SetupStartTest, NoClosesTheRunAsItStandsAndTheLogKeepsWhatItLeft)
{
    start(MsgBox::No);
    const Start closing = start(MsgBox::No);
    EXPECT_EQ(closing.asked, QStringList{Question});
    EXPECT_EQ(closing.messages, QStringList());
    EXPECT_TRUE(sharedText().contains(QLatin1String("<new/>"))) << sharedText().toStdString();
    const QString log = installLog();
    EXPECT_TRUE(log.contains(QStringLiteral("closed as it stands, not undone: file ") + Shared))
        << log.toStdString();

    // Closed for good: even with the old bytes back, no start asks or undoes.
    bringBackups();
    const Start after = start(MsgBox::Yes);
    EXPECT_EQ(after.asked, QStringList());
    EXPECT_EQ(after.messages, QStringList());
    EXPECT_TRUE(sharedText().contains(QLatin1String("<new/>"))) << sharedText().toStdString();
}

} // namespace
