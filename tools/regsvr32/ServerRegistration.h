#pragma once

#include <QString>
#include <QStringList>

namespace zrv {

// regsvr32: registers or unregisters a component library by calling its own entry
// point, and tells the outcome by message box (unless silent) and exit status.
class ServerRegistration
{
public:
    // The platform tool's exit statuses.
    enum Status {
        Succeeded = 0,
        BadArguments = 1,
        LoadFailed = 3,
        EntryPointMissing = 4,
        CallFailed = 5
    };

    // "[--machine DIR] [/s] [/u] PATH"; options in any letter case, with "/" or "-".
    // "--help" asks for the usage alone.
    static ServerRegistration parse(const QStringList& arguments);
    static QString usage();

    bool helpAsked() const { return m_help; }
    bool isValid() const { return m_valid; }
    bool silent() const { return m_silent; }
    const QString& machineRoot() const { return m_machineRoot; } // empty: ZRV_MACHINE or default

    // Loads the library, calls the entry point and reports; returns the exit status.
    int run() const;

private:
    QString entryPoint() const;
    int report(int status, const QString& text) const;

    bool m_help = false;
    bool m_valid = true;
    bool m_silent = false;
    bool m_unregister = false;
    QString m_machineRoot;
    QString m_path;
};

} // namespace zrv
