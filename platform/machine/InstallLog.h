#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

namespace zrv {

class InstallJournal;

// The readable install log: each installation's and uninstallation's lines, appended
// with the time (UTC). Its place on a machine is "C:\WINDOWS\Installer\zorva-setup.log",
// beside the journal.
class InstallLog
{
public:
    static std::filesystem::path besideJournal(const InstallJournal& journal);

    // Opens the log for appending; throws std::runtime_error naming the file when it cannot,
    // also when the file is a symbolic link.
    void open(const std::filesystem::path& file);
    bool isOpen() const { return m_file.isOpen(); }
    // One line, with the time; nothing while the log is closed.
    void write(const QString& line);
    void close() { m_file.close(); }

private:
    QFile m_file;
};

} // namespace zrv
