/*
 * Implements the shell open verb in two branches. Web addresses go to QDesktopServices while the
 * user's home is in effect, and bare names registered in App Paths start as machine programs.
 * Anything else is traced and refused.
 */
#include "widgets/ShellOpen.h"

#include "machine/Debug.h"
#include "process/Processes.h"
#include "process/UserHome.h"
#include "shell/AppPaths.h"

#include <QDesktopServices>
#include <QUrl>
#include <exception>

namespace zrv {
namespace {

bool isWebAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool startRegistered(const QString& program, const QString& parameters, int windowStyle)
{
    try {
        // The program path is quoted so that spaces in it survive, and the parameters follow
        // unquoted after one space.
        startProgram(u'"' + program + u'"' + u' ' + parameters, windowStyle);
        return true;
    } catch (const std::exception& error) {
        trace(QStringLiteral("open %1: %2").arg(program, QString::fromUtf8(error.what())));
        return false;
    }
}

} // namespace

bool shellOpen(const QString& file, const QString& parameters, int windowStyle)
{
    // StrictMode makes a malformed address invalid, so it fails isWebAddress instead of being
    // repaired.
    const QUrl url(file, QUrl::StrictMode);
    if (isWebAddress(url)) {
        // The desktop's opener and the browser it starts are the user's, not the engine's.
        bool opened = false;
        runWithUserHome([&] { opened = QDesktopServices::openUrl(url); });
        return opened;
    }
    const QString program = registeredProgram(file);
    if (!program.isEmpty())
        return startRegistered(program, parameters, windowStyle);
    trace(QStringLiteral("open refused, neither a web address nor a registered program: %1")
              .arg(file));
    return false;
}

} // namespace zrv
