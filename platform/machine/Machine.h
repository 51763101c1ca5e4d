#pragma once

#include "machine/PathMapping.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

namespace zrv {

class RegistryStore;
class MachineProfile;

// A folder that was to hold a machine holds none: "no machine at DIR".
class NoMachineError : public std::runtime_error
{
public:
    explicit NoMachineError(const std::filesystem::path& root);
};

// The modeled Windows machine: a folder holding drive C, the registry and the
// profile (machine.ini, whose presence makes the folder a machine). Every process of
// the machine finds it through ZRV_MACHINE. Only create() makes a machine: opening
// one never creates anything, so a mistyped folder is an error, not a new machine.
class Machine
{
public:
    // ZRV_MACHINE, or ~/.local/share/zorva/machine (below $XDG_DATA_HOME when set).
    static std::filesystem::path defaultRoot();
    // The machine of this process (at defaultRoot()), opened on first use; throws
    // NoMachineError when there is none.
    static Machine& current();
    // Points this process and the programs it starts (ZRV_MACHINE) at another machine
    // root; the next current() opens it. References to the previous machine end here.
    static void setCurrentRoot(const std::filesystem::path& root);
    // Forgets the process's machine; the next current() opens defaultRoot() again.
    static void resetCurrent();

    // Opens the machine at root; throws NoMachineError when the folder holds none.
    explicit Machine(std::filesystem::path root);
    // Makes a machine at root, or completes the one there (init()).
    static std::unique_ptr<Machine> create(const std::filesystem::path& root);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Checks the whole registry, making it when the folder has none, then writes the
    // profile's missing values, the standard folders and the standard registry keys
    // where they are missing; what exists is left as it is. A registry that is damaged
    // or not ours is reported (RegistryError) before anything is written.
    void init();

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path driveC() const { return m_root / "drive_c"; }
    // "drives/C:", a link to drive_c, so that host dialogs show the drive by its name.
    std::filesystem::path driveLink() const { return m_root / "drives" / "C:"; }
    MachineProfile& profile() { return *m_profile; }
    const MachineProfile& profile() const { return *m_profile; }
    RegistryStore& registry(); // opened on first use; RegistryError when missing or unusable

    // "C:\Program Files\x", "%ProgramFiles%\x", "c:/windows" -> a file below drive_c/.
    // Existing folders and files are found whatever their letter case; throws PathError.
    std::filesystem::path mapPath(const QString& windowsPath) const;
    // The Windows form of a host path below drive_c/ ("C:\..."), empty when outside.
    QString windowsPath(const std::filesystem::path& hostPath) const;

    // The machine's environment, derived from the profile (windir, ProgramFiles, ...).
    QList<std::pair<QString, QString>> environment() const;
    QString environmentVariable(const QString& name) const; // any letter case; empty when unset
    // %NAME% references; unknown ones stay as they are.
    QString expandEnvironment(const QString& text) const;
    // Special folders 0, 2, 37, 38, 43 without trailing "\"; empty for others.
    QString specialFolder(int id) const;

    // Whether the user may change the whole machine (the profile's rights). A standard
    // user's machine refuses writes to HKEY_LOCAL_MACHINE (the registry itself does)
    // and to the system and program folders (requireWritable).
    bool isAdministrator() const;
    // The check of every writer on the machine's behalf, before it creates, changes or
    // removes the file or folder at hostPath: on a standard user's machine a path in
    // or below the system folder (37) or the program folder (38), links followed and
    // letter case ignored, throws ComError 70 "Permission denied". Other paths pass.
    void requireWritable(const std::filesystem::path& hostPath) const;
    // The same check for writers that take any host path: only a path below the root
    // of the process's machine can be refused; without a machine, every path passes.
    static void requireWritableOnCurrent(const std::filesystem::path& hostPath);

    // The profile's connection state: "on", "off", or "auto" (the host's routes).
    bool isConnected() const;
    // The user's default language identifier (profile, else the Linux locale).
    std::uint16_t defaultLanguageId() const;

private:
    struct Creating
    {
    };
    Machine(std::filesystem::path root, Creating);
    std::filesystem::path registryFile() const { return m_root / "registry.db"; }
    void createStandardFolders() const;
    void createDriveLink() const;
    void openRegistry(bool createWhenMissing);

    std::filesystem::path m_root;
    PathMapping m_mapping;
    std::unique_ptr<MachineProfile> m_profile;
    std::unique_ptr<RegistryStore> m_registry;
    bool m_making = false; // init() writes what the machine itself holds, rights aside
};

} // namespace zrv
