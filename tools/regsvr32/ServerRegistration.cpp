/*
 * Implements the regsvr32 tool. parse turns the argument list into flags and a single library
 * path, and run loads that library, looks up the register or unregister entry point chosen by /u,
 * calls it and passes each outcome to report. report shows a message box unless /s was given and
 * hands the status back unchanged, so every exit from run is an exit status. A path in the
 * machine's form goes through the current machine's mapping, and any other path is resolved
 * against the host's working directory.
 */
#include "ServerRegistration.h"

#include "com/ComInterfaces.h"
#include "com/ComRuntime.h"
#include "com/ErrorInfo.h"
#include "machine/Machine.h"
#include "ui/MessageBox.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace zrv {

namespace {

// Title of every message box this tool shows.
const QString Title = QStringLiteral("RegSvr32");

// Matches a slash or dash followed by one letter in any case, e.g. "/s", "-S" and "/U"; letter
// must be given lower case because only the argument's letter is lowered.
bool isOption(const QString& argument, QChar letter)
{
    return argument.size() == 2 &&
           (argument[0] == QLatin1Char('/') || argument[0] == QLatin1Char('-')) &&
           argument[1].toLower() == letter;
}

// "C:\...", "c:/...", "%SystemRoot%\..." and "\..." name a file of the machine.
bool isWindowsPath(const QString& path)
{
    // A leading '%' or backslash counts as a machine path without further checks.
    if (path.startsWith(QLatin1Char('%')) || path.startsWith(QLatin1Char('\\')))
        return true;
    // Only an ASCII letter counts as a drive, so "c:/x" is a machine path while "é:" and "./x" are
    // not.
    const bool driveLetter = path.size() >= 2 && path[0].unicode() < 0x80 && path[0].isLetter();
    return driveLetter && path[1] == QLatin1Char(':');
}

fs::path hostFile(const QString& path)
{
    // Machine paths are mapped through the current machine, so the machine must already be chosen
    // before run.
    if (isWindowsPath(path))
        return Machine::current().mapPath(path);
    return fs::absolute(fs::path(path.toStdString()));
}

QString statusText(HRESULT hr)
{
    // The status is cast to unsigned, so a negative HRESULT prints as its bit pattern in eight
    // zero-padded lower-case hex digits, e.g. 1 gives "0x00000001".
    return QStringLiteral("0x%1").arg(static_cast<std::uint32_t>(hr), 8, 16, QLatin1Char('0'));
}

} // namespace

ServerRegistration ServerRegistration::parse(const QStringList& arguments)
{
    ServerRegistration registration;
    // A bad argument only clears m_valid and the scan goes on, so a later --help is still seen.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Any dash-led word, and a two-character slash word other than /s or /u, is an unknown
        // option; a longer slash word such as "/tmp/a.dll" is a path.
        const bool optionShaped = argument.startsWith(QLatin1Char('-')) ||
                                  (argument.startsWith(QLatin1Char('/')) && argument.size() == 2);
        // "--machine" with nothing after it falls through to the option-shaped branch and makes
        // the line invalid, as does a second path.
        if (argument == QLatin1String("--help"))
            registration.m_help = true;
        else if (argument == QLatin1String("--machine") && i + 1 < arguments.size())
            registration.m_machineRoot = arguments[++i];
        else if (isOption(argument, QLatin1Char('s')))
            registration.m_silent = true;
        else if (isOption(argument, QLatin1Char('u')))
            registration.m_unregister = true;
        else if (optionShaped || argument.isEmpty() || !registration.m_path.isEmpty())
            registration.m_valid = false;
        else
            registration.m_path = argument;
    }
    // A line with no path is invalid even when every option is known, e.g. "regsvr32 /s".
    registration.m_valid = registration.m_valid && !registration.m_path.isEmpty();
    return registration;
}

QString ServerRegistration::usage()
{
    return QStringLiteral("Usage: regsvr32 [--machine DIR] [/u] [/s] dllname\n"
                          "/u - Unregister server\n"
                          "/s - Silent; display no message boxes\n"
                          "--help - Print this text");
}

QString ServerRegistration::entryPoint() const
{
    // The name is looked up among the library's exports, so it must stay spelled exactly like
    // this.
    return m_unregister ? QStringLiteral("DllUnregisterServer")
                        : QStringLiteral("DllRegisterServer");
}

int ServerRegistration::report(int status, const QString& text) const
{
    // Silence suppresses only the box; the status still becomes the exit code. Success gives an
    // information box and every other status a critical one.
    if (!m_silent)
        msgBox(text, status == Succeeded ? MsgBox::Information : MsgBox::Critical, Title);
    return status;
}

int ServerRegistration::run() const
{
    void* library = nullptr;
    // Any exception from mapping the path or loading the library becomes LoadFailed, with the
    // exception's text added to the message.
    try {
        library = ComRuntime::loadLibrary(hostFile(m_path));
    } catch (const std::exception& error) {
        return report(
            LoadFailed,
            QStringLiteral("The module \"%1\" failed to load.\n\nMake sure the binary is "
                           "stored at the specified path or debug it to check for problems "
                           "with the binary or dependent .DLL files.\n\n%2")
                .arg(m_path, QString::fromLocal8Bit(error.what())));
    }
    // Both entry points are called through the same function type.
    const auto call = reinterpret_cast<DllRegisterServerFunction>(
        ComRuntime::findSymbol(library, entryPoint().toLatin1().constData()));
    if (!call)
        return report(
            EntryPointMissing,
            QStringLiteral("The module \"%1\" was loaded but the entry-point %2 was not "
                           "found.\n\nMake sure that \"%1\" is a valid DLL or OCX file and "
                           "then try again.")
                .arg(m_path, entryPoint()));
    // Pending error information is cleared just before the call, so whatever is present after a
    // failure comes from this call.
    clearErrorInfo();
    const HRESULT hr = call();
    // Only a negative HRESULT fails, so a positive status such as 1 still counts as success.
    if (FAILED(hr)) {
        const ComError error = errorFromHresult(hr);
        return report(CallFailed,
                      QStringLiteral("The module \"%1\" was loaded but the call to %2 "
                                     "failed with error code %3.\n\n%4")
                          .arg(m_path, entryPoint(), statusText(hr), error.description()));
    }
    // The message names the path as the user typed it, not the mapped host path.
    return report(Succeeded, QStringLiteral("%1 in %2 succeeded.").arg(entryPoint(), m_path));
}

} // namespace zrv
