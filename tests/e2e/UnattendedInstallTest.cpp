#include "UnattendedInstallTest.h"

#include "machine/MachineProfile.h"

#include <QFile>
#include <QRegularExpression>

namespace zrv::test {

void UnattendedInstallTest::SetUpTestSuite()
{
    s_service = std::make_unique<ServiceProcess>();
    s_runtime = std::make_unique<QTemporaryDir>();
    qputenv("ZRV_PROFILE", (service().dataDir() + QStringLiteral("/effective-profile.ini")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("XDG_RUNTIME_DIR", s_runtime->path().toUtf8());
}

void UnattendedInstallTest::TearDownTestSuite()
{
    s_service.reset();
    s_runtime.reset();
}

UnattendedInstallTest::UnattendedInstallTest()
{
    m_machine.machine().profile().setValue(QString::fromLatin1(MachineProfile::Connection), QStringLiteral("on"));
    // The mail clients a Windows machine comes with, which the success page opens.
    EXPECT_EQ(runBuilt("zrv-machine", {QStringLiteral("mail-clients"), service().dataDir() + QStringLiteral("/setup/files")})
                  .exitCode,
              0);
}

QString UnattendedInstallTest::setupUrl()
{
    const ProgramResult profile =
        runBuilt("zrv-service", {QStringLiteral("profile"), QStringLiteral("--profile"),
                                 service().dataDir() + QStringLiteral("/effective-profile.ini")});
    static const QRegularExpression host(QStringLiteral("^setupHost=(.*)$"), QRegularExpression::MultilineOption);
    return service().url(host.match(profile.outText()).captured(1)) + QStringLiteral("/app/zorvainside/");
}

UnattendedInstallTest::Run UnattendedInstallTest::install(const QByteArray& answers, int timeoutMs)
{
    const QString path = m_files.filePath(QStringLiteral("answers.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(answers);
    file.close();
    Run run;
    run.result = ::zrv::test::run(builtProgram("SetupZI"), {QStringLiteral("--answers"), path}, {}, timeoutMs);
    static const QRegularExpression message(QStringLiteral("^SetupZI: message ([^:]*):"),
                                            QRegularExpression::MultilineOption);
    for (auto match = message.globalMatch(run.result.outText()); match.hasNext();)
        run.messageIds << match.next().captured(1);
    return run;
}

} // namespace zrv::test
