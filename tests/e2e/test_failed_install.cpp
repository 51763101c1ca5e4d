#include "UnattendedInstallTest.h"

#include <QFile>
#include <QRegularExpression>

namespace zrv::test {
namespace {

const QByteArray Anna = "[Wizard]\nLanguage = English\nAccount = existing\n"
                        "[Existing]\nAddress = anna@zorva.co.uk\nPassword = anna-free-2004\n";

// An answer file refused at start names the file, the line and the key, and the wizard
// never opens.
TEST_F(UnattendedInstallTest, ABadAnswerFileIsRefusedAtStart)
{
    const Run run = install(Anna + "[Install]\nFolder = nowhere\n");
    EXPECT_EQ(run.result.exitCode, 1);
    EXPECT_TRUE(run.result.errText().contains(QStringLiteral("answers.ini:8: [Install] Folder:")))
        << run.result.errText().toStdString();
    EXPECT_FALSE(run.result.outText().contains(QStringLiteral("page ")));
}

// A message the answers do not foresee stops the run with that message.
TEST_F(UnattendedInstallTest, AMessageWithoutAnAnswerStopsTheRun)
{
    const Run run = install("[Wizard]\nLanguage = English\nAccount = existing\n"
                            "[Existing]\nAddress = anna@zorva.co.uk\nPassword = wrong\n");
    EXPECT_NE(run.result.exitCode, 0);
    EXPECT_EQ(run.messageIds, (QStringList{QStringLiteral("Frmsignup.msgBoxAccountNotFound"),
                                           QStringLiteral("SetupZI.rolledBack")}));
    EXPECT_TRUE(run.result.errText().contains(
        QStringLiteral("no answer for message Frmsignup.msgBoxAccountNotFound")))
        << run.result.errText().toStdString();
    EXPECT_FALSE(run.result.outText().contains(QStringLiteral("page FrmSuccess")));
}

// A damaged registry ends the wizard at once with its message, and nothing is written.
TEST_F(UnattendedInstallTest, ADamagedRegistryEndsTheWizardWithItsMessage)
{
    const QString registry = QString::fromStdString((m_machine.root() / "registry.db").string());
    Machine::resetCurrent();
    QFile file(registry);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), 8192);
    file.seek(4096);
    file.write(QByteArray(4096, '\x5a'));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = file.readAll();
    file.close();

    const Run run = install(Anna);
    EXPECT_EQ(run.result.exitCode, 1) << run.result.errText().toStdString();
    EXPECT_TRUE(run.result.errText().contains(QStringLiteral("registry.db")))
        << run.result.errText().toStdString();
    EXPECT_FALSE(run.result.outText().contains(QStringLiteral("page ")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
}

} // namespace
} // namespace zrv::test
