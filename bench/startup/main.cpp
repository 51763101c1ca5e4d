// bench-startup: how long the wizard takes from process start to its language page
// painted, beside a bare Qt Widgets window with one label. Each is started ROUNDS times
// (default 10) as a new process of this program (--wizard / --bare), which reports on
// its first paint; the median elapsed time from spawning it to that report is printed,
// and the ratio wizard / bare last ("ratio: X"). The wizard runs on a fresh machine in a
// temporary folder, on the screen Qt picks (offscreen when there is no display).

#include "machine/Machine.h"
#include "pages/FrmSelectLanguage.h"
#include "pages/Wizard.h"
#include "widgets/QtWindowSystem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Ends the process with a report on the first paint of the watched window.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::puts("painted");
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

int runBare(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Zorva Inside"));
    FirstPaint watcher;
    label.installEventFilter(&watcher);
    label.show();
    return QApplication::exec();
}

int runWizard(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    zrv::installQtWindowSystem();
    FirstPaint watcher;
    zrv::setup::Wizard wizard;
    auto& page = wizard.flow.show<zrv::setup::FrmSelectLanguage>();
    page.installEventFilter(&watcher);
    return QApplication::exec();
}

double medianMs(const QString& mode, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QProcess child;
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {mode});
        if (!child.waitForFinished(60000) || !child.readAllStandardOutput().contains("painted")) {
            std::fprintf(stderr, "%s: no first paint: %s\n", qPrintable(mode),
                         child.readAllStandardError().constData());
            std::exit(1);
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (mode == QLatin1String("--bare"))
        return runBare(argc, argv);
    if (mode == QLatin1String("--wizard"))
        return runWizard(argc, argv);

    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    const auto root = std::filesystem::path(folder.path().toStdString()) / "machine";
    zrv::Machine::create(root);
    qputenv("ZRV_MACHINE", root.c_str());
    const int rounds =
        qEnvironmentVariableIntValue("ROUNDS") > 0 ? qEnvironmentVariableIntValue("ROUNDS") : 10;

    const double bare = medianMs(QStringLiteral("--bare"), rounds);
    const double wizard = medianMs(QStringLiteral("--wizard"), rounds);
    std::printf("bare window painted: %.1f ms (median of %d)\n", bare, rounds);
    std::printf("language page painted: %.1f ms (median of %d)\n", wizard, rounds);
    std::printf("ratio: %.2f\n", wizard / bare);
    return 0;
}
