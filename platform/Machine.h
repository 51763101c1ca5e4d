#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace zrv {

class RegistryStore;
class MachineProfile;

// A Windows path that cannot be mapped into the machine (escapes the root,
// another drive, a host path, a malformed text).
class PathError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The modeled Windows machine: a folder holding drive C, the registry and the
// profile. Every process of the machine finds it through ZRV_MACHINE.
class Machine
{
public:
    // ZRV_MACHINE, or ~/.local/share/zorva/machine.
    static std::filesystem::path defaultRoot();
    // The machine of this process (at defaultRoot()), created on first use when missing.
    static Machine& current();
    // Points this process and the programs it starts at another machine root.
    static void setCurrentRoot(const std::filesystem::path& root);

    // Opens the machine at root, creating it when it does not exist yet.
    explicit Machine(std::filesystem::path root);
    ~Machine();

    // Writes a fresh profile, folders and the standard registry keys where missing.
    void init();

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path driveC() const { return m_root / "drive_c"; }
    MachineProfile& profile();
    RegistryStore& registry();

    // "C:\Program Files\x", "%ProgramFiles%\x", "c:/windows" -> a file below drive_c/.
    // Existing folders and files are found whatever their letter case; throws PathError.
    std::filesystem::path mapPath(const QString& windowsPath) const;
    // The Windows form of a host path below drive_c/ ("C:\..."), empty when outside.
    QString windowsPath(const std::filesystem::path& hostPath) const;

    QString environmentVariable(const QString& name) const; // empty when unset
    QString expandEnvironment(const QString& text) const;   // %NAME% references
    // Special folders 0, 2, 37, 38, 43 without trailing "\"; empty for others.
    QString specialFolder(int id) const;

    // The profile's connection state: "on", "off", or "auto" (the host's routes).
    bool isConnected() const;
    // The user's default language identifier (profile, else the Linux locale).
    std::uint16_t defaultLanguageId() const;

private:
    std::filesystem::path m_root;
    std::unique_ptr<MachineProfile> m_profile;
    std::unique_ptr<RegistryStore> m_registry;
};

} // namespace zrv
