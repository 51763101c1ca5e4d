#include "machine/Machine.h"

#include "com/ComError.h"
#include "machine/ConnectionState.h"
#include "machine/LanguageIdentifier.h"
#include "machine/MachineProfile.h"
#include "machine/StandardKeys.h"
#include "machine/SystemComponents.h"
#include "process/UserHome.h"
#include "registry/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStringList>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace zrv {
namespace {

std::mutex currentMutex;
std::unique_ptr<Machine> currentMachine;

constexpr std::int32_t PermissionDenied = 70;

const QString SystemDrive = QStringLiteral("C:");
const QString WindowsFolder = QStringLiteral("C:\\WINDOWS");
const QString ProgramFiles = QStringLiteral("C:\\Program Files");
const QString ProfilesFolder = QStringLiteral("\\Documents and Settings");

fs::path absoluteFolder(const fs::path& folder)
{
    fs::path path = fs::absolute(folder).lexically_normal();
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return path;
}

fs::path hostPath(const QByteArray& text)
{
    return fs::path(QFile::decodeName(text).toStdString());
}

// Links followed as far as the path exists.
fs::path resolvedPath(const fs::path& path)
{
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::absolute(path).lexically_normal() : resolved;
}

bool isWithinFolder(const fs::path& path, const fs::path& folder)
{
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

bool isWithinWindowsFolder(const QString& path, const QString& folder)
{
    return path.compare(folder, Qt::CaseInsensitive) == 0 ||
           path.startsWith(folder + QLatin1Char('\\'), Qt::CaseInsensitive);
}

} // namespace

fs::path Machine::defaultRoot()
{
    const QByteArray configured = qgetenv("ZRV_MACHINE");
    if (!configured.isEmpty())
        return absoluteFolder(hostPath(configured));
    fs::path data = hostPath(qgetenv("XDG_DATA_HOME"));
    if (!data.is_absolute())
        data = fs::path(QFile::encodeName(userHomePath()).toStdString()) / ".local" / "share";
    return data / "zorva" / "machine";
}

Machine& Machine::current()
{
    std::lock_guard lock(currentMutex);
    if (!currentMachine)
        currentMachine = std::make_unique<Machine>(defaultRoot());
    return *currentMachine;
}

void Machine::setCurrentRoot(const fs::path& root)
{
    std::lock_guard lock(currentMutex);
    qputenv("ZRV_MACHINE",
            QFile::encodeName(QString::fromStdString(absoluteFolder(root).string())));
    currentMachine.reset();
}

void Machine::resetCurrent()
{
    std::lock_guard lock(currentMutex);
    currentMachine.reset();
}

NoMachineError::NoMachineError(const fs::path& root)
    : std::runtime_error("no machine at " + root.string() +
                         " (\"zrv-machine init\" makes one there)")
{
}

Machine::Machine(fs::path root, Creating)
    : m_root(absoluteFolder(root)), m_mapping(m_root / "drive_c"),
      m_profile(std::make_unique<MachineProfile>(m_root / "machine.ini"))
{
}

Machine::Machine(fs::path root) : Machine(std::move(root), Creating{})
{
    if (!m_profile->exists())
        throw NoMachineError(m_root);
}

std::unique_ptr<Machine> Machine::create(const fs::path& root)
{
    std::unique_ptr<Machine> machine(new Machine(root, Creating{}));
    machine->init();
    return machine;
}

Machine::~Machine() = default;

void Machine::init()
{
    std::error_code ec;
    fs::create_directories(m_root, ec);
    if (ec)
        throw std::runtime_error("cannot create the machine folder " + m_root.string() + ": " +
                                 ec.message());
    if (!m_registry)
        openRegistry(true);
    m_registry->checkIntegrity();
    m_profile->writeMissingDefaults();
    createStandardFolders();
    createDriveLink();
    m_making = true;
    const auto made = qScopeGuard([this] { m_making = false; });
    writeStandardKeys(*this, *m_registry);
    installSystemComponents(*m_registry);
}

void Machine::openRegistry(bool createWhenMissing)
{
    m_registry = std::make_unique<RegistryStore>(
        registryFile(),
        createWhenMissing ? RegistryStore::Open::CreateWhenMissing : RegistryStore::Open::Existing);
    // Asked at each write: the profile may change while the machine is open.
    m_registry->setMachineHiveReadOnly([this] { return !m_making && !isAdministrator(); });
}

void Machine::createStandardFolders() const
{
    const QStringList folders = {
        QStringLiteral("%windir%\\system32"),
        QStringLiteral("%windir%\\Temp"),
        QStringLiteral("%windir%\\Installer"), // the install journal and log
        QStringLiteral("%CommonProgramFiles%"),
        outlookMailApplet(*this).section(QLatin1Char('\\'), 0, -2),
        QStringLiteral("%USERPROFILE%\\Desktop"),
        QStringLiteral("%USERPROFILE%\\My Documents"),
        QStringLiteral("%USERPROFILE%\\Start Menu\\Programs\\Startup"),
        QStringLiteral("%APPDATA%"),
        QStringLiteral("%TEMP%"),
        QStringLiteral("%ALLUSERSPROFILE%\\Desktop"),
        QStringLiteral("%ALLUSERSPROFILE%\\Start Menu\\Programs\\Startup"),
        QStringLiteral("%ALLUSERSPROFILE%\\Application Data"),
    };
    for (const QString& folder : folders) {
        const fs::path host = mapPath(folder);
        std::error_code ec;
        fs::create_directories(host, ec);
        if (ec)
            throw std::runtime_error("cannot create " + host.string() + ": " + ec.message());
    }
}

void Machine::createDriveLink() const
{
    std::error_code ec;
    const fs::path link = driveLink();
    if (fs::symlink_status(link, ec).type() != fs::file_type::not_found)
        return;
    fs::create_directories(link.parent_path(), ec);
    fs::create_directory_symlink(fs::path("..") / "drive_c", link, ec);
    // Dialogs fall back to the drive folder itself without the link.
}

RegistryStore& Machine::registry()
{
    if (!m_registry)
        openRegistry(false);
    return *m_registry;
}

fs::path Machine::mapPath(const QString& windowsPath) const
{
    if (windowsPath.contains(QLatin1Char('%')))
        return m_mapping.toHost(expandEnvironment(windowsPath));
    return m_mapping.toHost(windowsPath);
}

QString Machine::windowsPath(const fs::path& hostPath) const
{
    return m_mapping.toWindows(hostPath);
}

QList<std::pair<QString, QString>> Machine::environment() const
{
    const QString user = m_profile->userName();
    const QString homePath = ProfilesFolder + QLatin1Char('\\') + user;
    const QString userProfile = SystemDrive + homePath;
    const QString temp = userProfile + QStringLiteral("\\Local Settings\\Temp");
    return {
        {QStringLiteral("ALLUSERSPROFILE"), SystemDrive + ProfilesFolder + "\\All Users"},
        {QStringLiteral("APPDATA"), userProfile + QStringLiteral("\\Application Data")},
        {QStringLiteral("CommonProgramFiles"), ProgramFiles + QStringLiteral("\\Common Files")},
        {QStringLiteral("COMPUTERNAME"), m_profile->computerName()},
        {QStringLiteral("HOMEDRIVE"), SystemDrive},
        {QStringLiteral("HOMEPATH"), homePath},
        {QStringLiteral("OS"), QStringLiteral("Windows_NT")},
        {QStringLiteral("ProgramFiles"), ProgramFiles},
        {QStringLiteral("SystemDrive"), SystemDrive},
        {QStringLiteral("SystemRoot"), WindowsFolder},
        {QStringLiteral("TEMP"), temp},
        {QStringLiteral("TMP"), temp},
        {QStringLiteral("USERNAME"), user},
        {QStringLiteral("USERPROFILE"), userProfile},
        {QStringLiteral("windir"), WindowsFolder},
    };
}

QString Machine::environmentVariable(const QString& name) const
{
    for (const auto& [variable, value] : environment()) {
        if (variable.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString Machine::expandEnvironment(const QString& text) const
{
    QString result;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('%'), from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0)
            break;
        result += QStringView(text).mid(from, open - from);
        const QString name = text.mid(open + 1, close - open - 1);
        const QString value = name.isEmpty() ? QString() : environmentVariable(name);
        // An unknown reference stays as written.
        if (value.isEmpty())
            result += QStringView(text).mid(open, close - open + 1);
        else
            result += value;
        from = close + 1;
    }
    result += QStringView(text).mid(from);
    return result;
}

QString Machine::specialFolder(int id) const
{
    switch (id) {
    case 0: // desktop
        return environmentVariable(QStringLiteral("USERPROFILE")) + QStringLiteral("\\Desktop");
    case 2: // Programs menu
        return environmentVariable(QStringLiteral("USERPROFILE")) +
               QStringLiteral("\\Start Menu\\Programs");
    case 37: // system
        return WindowsFolder + QStringLiteral("\\system32");
    case 38: // Program Files
        return ProgramFiles;
    case 43: // Common Files
        return environmentVariable(QStringLiteral("CommonProgramFiles"));
    default:
        return {};
    }
}

bool Machine::isAdministrator() const
{
    return m_profile->rights() == UserRights::Administrator;
}

void Machine::requireWritable(const fs::path& hostPath) const
{
    if (isAdministrator())
        return;
    // Windows forms of the resolved paths: a link cannot lead a write past the check,
    // and names compare whatever their letter case, as on the platform.
    const QString target = windowsPath(resolvedPath(hostPath));
    if (target.isEmpty())
        return; // not on the machine's drive
    const struct
    {
        int id;
        const char* name;
    } folders[] = {{37, "system"}, {38, "program"}};
    for (const auto& folder : folders) {
        QString protectedFolder;
        try {
            protectedFolder = windowsPath(resolvedPath(mapPath(specialFolder(folder.id))));
        } catch (const PathError&) {
            continue; // a folder that leads out of the machine holds nothing of it
        }
        if (!protectedFolder.isEmpty() && isWithinWindowsFolder(target, protectedFolder))
            throw ComError(
                PermissionDenied, QStringLiteral("Machine"),
                QStringLiteral("Permission denied: %1 is in the %2 folder, which a "
                               "standard user's machine does not let its programs change")
                    .arg(target, QLatin1String(folder.name)));
    }
}

void Machine::requireWritableOnCurrent(const fs::path& hostPath)
{
    if (!isWithinFolder(resolvedPath(hostPath), resolvedPath(defaultRoot())))
        return;
    const Machine* machine = nullptr;
    try {
        machine = &current();
    } catch (const NoMachineError&) {
        return;
    }
    machine->requireWritable(hostPath);
}

bool Machine::isConnected() const
{
    return ConnectionState().isConnected(m_profile->connectionMode());
}

std::uint16_t Machine::defaultLanguageId() const
{
    if (const std::uint16_t id = m_profile->languageId())
        return id;
    return languageIdForLocale(hostLocaleName());
}

} // namespace zrv
