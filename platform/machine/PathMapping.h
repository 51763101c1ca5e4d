#pragma once

#include <QString>
#include <filesystem>
#include <stdexcept>

namespace zrv {

// A Windows path that cannot be mapped into the machine (escapes the root,
// another drive, a host path, a malformed text).
class PathError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Drive C of a machine and the host folder that holds it. Windows paths map to
// files below that folder and never outside it: names are found whatever their
// letter case, "." and ".." are resolved on the text, and a link that leads out
// of the drive is refused.
class PathMapping
{
public:
    explicit PathMapping(std::filesystem::path driveFolder);

    // "C:\Program Files\x", "c:/windows", "C:" -> the host path; throws PathError.
    // Environment references must already be expanded.
    std::filesystem::path toHost(const QString& windowsPath) const;
    // "C:\..." for a host path on the drive ("C:\" for the drive itself); empty
    // when the path lies outside it, also when a link leads it outside.
    QString toWindows(const std::filesystem::path& hostPath) const;

private:
    void refuseEscapingLink(const std::filesystem::path& link, const QString& windowsPath) const;
    bool isOnDrive(const std::filesystem::path& resolved) const;

    std::filesystem::path m_drive;
};

} // namespace zrv
