// SetupZI: the setup wizard.
#include "browser/WebBrowser.h"
#include "config/ServiceProfileSetting.h"
#include "install/InstallNotices.h"
#include "install/Installation.h"
#include "machine/Machine.h"
#include "pages/FrmSelectLanguage.h"
#include "pages/NetworkWait.h"
#include "pages/ShowMessage.h"
#include "pages/Wizard.h"
#include "process/ProgramCommandLine.h"
#include "registry/RegistryStore.h"
#include "ui/Display.h"
#include "unattended/AnswerFile.h"
#include "unattended/UnattendedRun.h"
#include "widgets/QtWindowSystem.h"

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

const char* const Usage =
    "Usage: SetupZI [--machine DIR] [--answers FILE] [--log FILE]\n"
    "The Zorva Inside setup wizard. It installs into the machine at DIR (else $ZRV_MACHINE,\n"
    "else ~/.local/share/zorva/machine), talking to the service that $ZRV_PROFILE names\n"
    "(else the reference service's built-in host names). It needs a display, unless it\n"
    "runs unattended: with --answers FILE (else $ZRV_ANSWERS) it answers its own pages\n"
    "from the INI file FILE, offscreen when there is no display, and exits 0 only when\n"
    "the installation ended on the success page. Every change it makes to the machine is\n"
    "recorded first, and undone when it ends anywhere else; the install log goes to FILE\n"
    "(else C:\\WINDOWS\\Installer\\zorva-setup.log on the machine).\n";

// The end of the program: the installation is committed or rolled back, and the
// process leaves at once, so that nothing after a stop runs.
[[noreturn]] void endSetup(int status, const zrv::setup::UnattendedRun* run)
{
    using namespace zrv;
    using namespace zrv::setup;
    const Installation::Ending ending = Installation::instance().finish(status);
    if (ending.rolledBack)
        showMessage(rolledBackNotice(ending.notUndone));
    const int exitStatus = run ? run->exitStatus(ending.status) : ending.status;
    WebBrowser::removePrivateFolder();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(exitStatus);
}

// The browser engine's reports that tell the wizard's user nothing: its sandbox is off
// (it cannot start for root), and offscreen it has no graphics backend.
QStringList engineNoise;
QtMessageHandler qtMessageHandler = nullptr;

void withoutEngineNoise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!engineNoise.contains(message.trimmed()))
        qtMessageHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace zrv;
    using namespace zrv::setup;
    const QStringList arguments = ProgramCommandLine::arguments(argc, argv);
    const QCommandLineOption answersOption(QStringLiteral("answers"), QString(),
                                           QStringLiteral("FILE"));
    const QCommandLineOption logOption(QStringLiteral("log"), QString(), QStringLiteral("FILE"));
    ProgramCommandLine commandLine({answersOption, logOption});
    QString error;
    if (!commandLine.parse(arguments, error) || !commandLine.words().isEmpty()) {
        std::fprintf(stderr, "SetupZI: %s\n%s", qUtf8Printable(error), Usage);
        return PageFlow::Failed;
    }
    if (commandLine.helpAsked()) {
        std::fputs(Usage, stdout);
        return 0;
    }
    const QString answersPath = commandLine.parser().isSet(answersOption)
                                    ? commandLine.parser().value(answersOption)
                                    : qEnvironmentVariable("ZRV_ANSWERS");
    std::optional<AnswerFile> answers;
    try {
        if (!answersPath.isEmpty())
            answers = AnswerFile::read(answersPath);
        if (answers)
            useOffscreenWithoutDisplay();
        if (commandLine.machineGiven())
            Machine::setCurrentRoot(commandLine.machineRoot().toStdString());
        Machine& machine = Machine::current();
        // A damaged registry is named here, before any page would meet it halfway.
        machine.registry().checkIntegrity();
        if (!windowPlatformNamed()) {
            std::fprintf(stderr,
                         "SetupZI: the wizard needs a display (none is set); the machine is %s\n",
                         machine.root().c_str());
            return PageFlow::Failed;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "SetupZI: %s\n", e.what());
        return PageFlow::Failed;
    }
    const auto profile = ServiceProfile::fromEnvironment(&error);
    if (!profile) {
        std::fprintf(stderr, "SetupZI: %s\n", qUtf8Printable(error));
        return PageFlow::Failed;
    }
    setServiceProfile(*profile);

    // The browser's sandbox cannot start for root; the pages it shows are the service's.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    const bool offscreen = QApplication::platformName() == QLatin1String("offscreen");
    // Offscreen there is no GPU: the engine is told so rather than failing to find one.
    if (offscreen)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --disable-gpu");
    // The browser engine's start-up report is noise on the wizard's output, as are its own
    // log lines (a certificate that only the machine's roots prove is one each load).
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --log-level=3");
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false"));
        engineNoise << QStringLiteral("Sandboxing disabled by user.");
        if (offscreen)
            engineNoise << QStringLiteral("No suitable graphics backend found");
        qtMessageHandler = qInstallMessageHandler(withoutEngineNoise);
    }
    QApplication::setApplicationName(QStringLiteral("SetupZI"));
    QApplication::setApplicationVersion(QStringLiteral(ZRV_VERSION));
    // Pages closed by the flow are not the end; Cancel and the close box are.
    QApplication::setQuitOnLastWindowClosed(false);
    installQtWindowSystem();
    keepWindowsAliveDuringTransfers();

    Wizard wizard;
    std::unique_ptr<UnattendedRun> run;
    if (answers)
        run = std::make_unique<UnattendedRun>(std::move(*answers), wizard.flow);
    Installation::instance().enable(
        commandLine.parser().isSet(logOption)
            ? QFileInfo(commandLine.parser().value(logOption)).absoluteFilePath()
            : QString());
    PageFlow& flow = wizard.flow;
    flow.setEndHandler([&run](int status) { endSetup(status, run.get()); });
    flow.show<FrmSelectLanguage>();
    endSetup(flow.ended() ? flow.status() : QApplication::exec(), run.get());
}
