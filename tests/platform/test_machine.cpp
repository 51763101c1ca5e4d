/*
 * Checks Machine, a Windows-like computer kept in a root folder with machine.ini, registry.db and
 * drives/C:. The tests cover special folders and their host directories and the registry keys a
 * new machine has. They also check how init and reopening treat what already exists, and that
 * Machine refuses folders and registry files it did not make. The rest covers environment
 * expansion from the profile, the language and connection settings, and which machine is current.
 * Machine::current and ZRV_MACHINE are expected to follow the innermost live TestMachine.
 */
#include "machine/Machine.h"
#include "machine/MachineProfile.h"
#include "registry/RegistryStore.h"
#include "support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace zrv;

namespace {

// Turns the three outcomes into text so that a table row can expect any of them: the value,
// "<missing>" when the query fails, or "<not REG_SZ>" for another type.
QString readText(RegistryStore& registry, std::uint32_t root, const QString& key,
                 const QString& name)
{
    RegValue value;
    if (registry.queryValue(root, key, name, value) != ERROR_SUCCESS)
        return QStringLiteral("<missing>");
    return value.type == REG_SZ ? value.text() : QStringLiteral("<not REG_SZ>");
}

const QString WindowsNt = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");

TEST(Machine, SpecialFoldersAreWindowsPathsThatExist)
{
    test::TestMachine test;
    Machine& machine = test.machine();
    const struct
    {
        int id;
        const char* path;
    } cases[] = {
        {0, "C:\\Documents and Settings\\User\\Desktop"},
        {2, "C:\\Documents and Settings\\User\\Start Menu\\Programs"},
        {37, "C:\\WINDOWS\\system32"},
        {38, "C:\\Program Files"},
        {43, "C:\\Program Files\\Common Files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Each id must give this exact Windows path, and mapPath must turn that path into an
        // existing host directory.
        EXPECT_EQ(machine.specialFolder(c.id), c.path);
        EXPECT_TRUE(fs::is_directory(machine.mapPath(c.path)));
    }
    // Ids outside the table, negative and large ones included, give an empty string.
    for (int unknown : {-1, 1, 5, 26, 36, 1000})
        EXPECT_EQ(machine.specialFolder(unknown), QString()) << unknown;
    // Folders named through environment variables, and a program folder under Program Files, must
    // also exist on a new machine.
    for (const char* folder :
         {"%TEMP%", "%APPDATA%", "%windir%\\Temp", "C:\\Program Files\\Microsoft Office\\OFFICE11"})
        EXPECT_TRUE(fs::is_directory(machine.mapPath(folder))) << folder;
}

TEST(Machine, ANewMachineHasTheStandardKeys)
{
    test::TestMachine test;
    Machine& machine = test.machine();
    RegistryStore& registry = machine.registry();
    const QString computerNames =
        QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\");
    const QString shellFolders =
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    // ProductId is compared with the profile's own value rather than a fixed string; the empty
    // RegisteredOrganization must exist as an empty REG_SZ, not be missing.
    const struct
    {
        std::uint32_t root;
        QString key;
        const char* name;
        QString text;
    } cases[] = {
        {HKEY_LOCAL_MACHINE, computerNames + "ActiveComputerName", "ComputerName", "ZORVA-PC"},
        {HKEY_LOCAL_MACHINE, computerNames + "ComputerName", "ComputerName", "ZORVA-PC"},
        {HKEY_LOCAL_MACHINE, WindowsNt, "ProductId", machine.profile().productId()},
        {HKEY_LOCAL_MACHINE, WindowsNt, "RegisteredOwner", "User"},
        {HKEY_LOCAL_MACHINE, WindowsNt, "RegisteredOrganization", ""},
        {HKEY_LOCAL_MACHINE, WindowsNt, "CurrentVersion", "5.1"},
        {HKEY_LOCAL_MACHINE, WindowsNt, "CurrentBuildNumber", "2600"},
        {HKEY_LOCAL_MACHINE, WindowsNt, "ProductName", "Microsoft Windows XP"},
        {HKEY_LOCAL_MACHINE, WindowsNt, "SystemRoot", "C:\\WINDOWS"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
         "C:\\Program Files"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir",
         "C:\\Program Files\\Common Files"},
        {HKEY_CURRENT_USER, "Control Panel\\MMCPL", "mlcfg32.cpl",
         "C:\\Program Files\\Microsoft Office\\OFFICE11\\MLCFG32.CPL"},
        {HKEY_CURRENT_USER, shellFolders, "Desktop", "C:\\Documents and Settings\\User\\Desktop"},
        {HKEY_CURRENT_USER, shellFolders, "Programs",
         "C:\\Documents and Settings\\User\\Start Menu\\Programs"},
        {HKEY_CURRENT_USER, shellFolders, "AppData",
         "C:\\Documents and Settings\\User\\Application Data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " " + c.name);
        EXPECT_EQ(readText(registry, c.root, c.key, c.name), c.text);
    }
    // Besides values, these keys must open: HKEY_CLASSES_ROOT with an empty subkey, and .DEFAULT
    // under HKEY_USERS.
    EXPECT_EQ(registry.openKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes"), ERROR_SUCCESS);
    EXPECT_EQ(registry.openKey(HKEY_CLASSES_ROOT, ""), ERROR_SUCCESS);
    EXPECT_EQ(registry.openKey(HKEY_USERS, ".DEFAULT"), ERROR_SUCCESS);
}

TEST(Machine, InitKeepsWhatExistsAndRestoresWhatIsMissing)
{
    test::TestMachine test;
    Machine& machine = test.machine();
    RegistryStore& registry = machine.registry();
    // Before init, one value is changed, another deleted, the profile's computer name set and a
    // user file created. Init must keep all the changes and restore only the deleted value.
    registry.setValue(HKEY_LOCAL_MACHINE, WindowsNt, RegValue::string("RegisteredOwner", "Ann"));
    registry.deleteValue(HKEY_LOCAL_MACHINE, WindowsNt, "ProductName");
    machine.profile().setValue(MachineProfile::ComputerName, "OFFICE-7");
    const fs::path keep = machine.mapPath("%USERPROFILE%\\Desktop\\keep.txt");
    // Creates an empty file on the mapped desktop; the temporary QFile closes it when destroyed.
    QFile(QString::fromStdString(keep.string())).open(QIODevice::WriteOnly);

    machine.init();

    EXPECT_EQ(readText(registry, HKEY_LOCAL_MACHINE, WindowsNt, "RegisteredOwner"), "Ann");
    EXPECT_EQ(readText(registry, HKEY_LOCAL_MACHINE, WindowsNt, "ProductName"),
              "Microsoft Windows XP");
    EXPECT_EQ(machine.profile().computerName(), "OFFICE-7");
    EXPECT_TRUE(fs::exists(keep));
}

TEST(Machine, OpeningAnExistingMachineChangesNothing)
{
    test::TestMachine test;
    test.machine().registry().deleteValue(HKEY_CURRENT_USER, "Control Panel\\MMCPL", "mlcfg32.cpl");
    // Opening the same root again must not restore the deleted value, so the constructor does not
    // do what init does.
    Machine reopened(test.root());
    EXPECT_EQ(
        readText(reopened.registry(), HKEY_CURRENT_USER, "Control Panel\\MMCPL", "mlcfg32.cpl"),
        "<missing>");
}

TEST(Machine, OpeningAFolderWithoutAMachineMakesNothing)
{
    QTemporaryDir dir;
    // One folder exists but is empty and the other does not exist. Constructing a Machine on
    // either must throw NoMachineError whose message starts with "no machine at" and the folder,
    // and must create nothing.
    const fs::path empty = fs::path(dir.path().toStdString()) / "empty";
    const fs::path missing = fs::path(dir.path().toStdString()) / "missing";
    fs::create_directory(empty);
    for (const fs::path& folder : {empty, missing}) {
        try {
            Machine machine(folder);
            ADD_FAILURE() << "opened " << folder;
        } catch (const NoMachineError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("no machine at " + folder.string(), 0), 0u)
                << error.what();
        }
    }
    EXPECT_TRUE(fs::is_empty(empty));
    EXPECT_FALSE(fs::exists(missing));
}

TEST(Machine, InitRefusesARegistryItCannotTrustAndWritesNothing)
{
    // Both an empty registry.db and one holding unrelated text must make create throw
    // RegistryError, leaving the folder with only that file and its bytes unchanged.
    const QByteArray contents[] = {QByteArray(), QByteArray("some other program's notes\n")};
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.toStdString());
        QTemporaryDir dir;
        const fs::path root = fs::path(dir.path().toStdString());
        QFile file(dir.filePath("registry.db"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        EXPECT_THROW(Machine::create(root), RegistryError);

        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"registry.db"});
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
    }
}

TEST(Machine, AMachineWhoseRegistryIsGoneIsNotGivenANewOne)
{
    test::TestMachine test;
    Machine::resetCurrent();
    // With its registry file removed, a Machine opened on the root must throw on registry() and
    // must not make a new file; only the init below recreates it.
    fs::remove(test.root() / "registry.db");
    Machine machine(test.root());
    EXPECT_THROW(machine.registry(), RegistryError);
    EXPECT_FALSE(fs::exists(test.root() / "registry.db"));
    // Only init makes one.
    machine.init();
    EXPECT_EQ(readText(machine.registry(), HKEY_LOCAL_MACHINE, WindowsNt, "CurrentVersion"), "5.1");
}

TEST(Machine, EnvironmentComesFromTheProfile)
{
    test::TestMachine test;
    Machine& machine = test.machine();
    // Profile values feed the variables: with UserName Ann, %USERPROFILE% becomes C:\Documents and
    // Settings\Ann and %COMPUTERNAME% becomes OFFICE-7.
    machine.profile().setValue(MachineProfile::UserName, "Ann");
    machine.profile().setValue(MachineProfile::ComputerName, "OFFICE-7");
    // Names match in any letter case, as in %PROGRAMFILES% and %username%. An unknown name, a lone
    // percent and an unclosed %OS stay as written. In %UNKNOWN%OS% the percent closing the unknown
    // name does not open another name, so OS is not expanded.
    const struct
    {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"%ProgramFiles%\\zorva", "C:\\Program Files\\zorva"},
        {"%PROGRAMFILES%", "C:\\Program Files"},
        {"%windir%\\system32", "C:\\WINDOWS\\system32"},
        {"%SystemRoot%|%SystemDrive%|%OS%", "C:\\WINDOWS|C:|Windows_NT"},
        {"%CommonProgramFiles%", "C:\\Program Files\\Common Files"},
        {"%USERPROFILE%", "C:\\Documents and Settings\\Ann"},
        {"%ALLUSERSPROFILE%", "C:\\Documents and Settings\\All Users"},
        {"%APPDATA%", "C:\\Documents and Settings\\Ann\\Application Data"},
        {"%TEMP%|%TMP%", "C:\\Documents and Settings\\Ann\\Local Settings\\Temp|"
                         "C:\\Documents and Settings\\Ann\\Local Settings\\Temp"},
        {"%COMPUTERNAME%/%username%", "OFFICE-7/Ann"},
        {"%HOMEDRIVE%%HOMEPATH%", "C:\\Documents and Settings\\Ann"},
        {"%UNKNOWN%\\x", "%UNKNOWN%\\x"},
        {"%UNKNOWN%OS%", "%UNKNOWN%OS%"},
        {"100% sure", "100% sure"},
        {"%%", "%%"},
        {"a%OS%b%OS", "aWindows_NTb%OS"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(machine.expandEnvironment(c.text), c.expanded) << c.text;
    // A variable the machine does not define, such as Path, gives an empty string.
    EXPECT_EQ(machine.environmentVariable("Path"), QString());
    // mapPath expands variables and then maps the result under driveC; an unknown variable left in
    // the text makes it throw PathError.
    EXPECT_EQ(machine.mapPath("%ProgramFiles%\\zorva\\icon.ico"),
              machine.driveC() / "Program Files" / "zorva" / "icon.ico");
    EXPECT_THROW(machine.mapPath("%UNKNOWN%\\x"), PathError);
}

TEST(Machine, LanguageComesFromTheLocaleUnlessTheProfileSetsIt)
{
    test::TestMachine test;
    Machine& machine = test.machine();
    // LC_ALL is set and then restored. sv_SE gives 1053 and C gives 1033, and a LanguageId in the
    // profile takes precedence over either.
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "sv_SE.UTF-8");
    EXPECT_EQ(machine.defaultLanguageId(), 1053);
    qputenv("LC_ALL", "C");
    EXPECT_EQ(machine.defaultLanguageId(), 1033);
    machine.profile().setValue(MachineProfile::LanguageId, "1031");
    EXPECT_EQ(machine.defaultLanguageId(), 1031);
    qputenv("LC_ALL", saved);
}

TEST(Machine, TheProfileCanForceTheConnectionState)
{
    test::TestMachine test;
    Machine& machine = test.machine();
    // The profile values on and off must each fix isConnected.
    machine.profile().setValue(MachineProfile::Connection, "on");
    EXPECT_TRUE(machine.isConnected());
    machine.profile().setValue(MachineProfile::Connection, "off");
    EXPECT_FALSE(machine.isConnected());
}

TEST(Machine, TheCurrentMachineFollowsItsRoot)
{
    test::TestMachine first;
    EXPECT_EQ(Machine::current().root(), first.root());
    EXPECT_EQ(Machine::defaultRoot(), first.root());
    // A new machine's root holds machine.ini, registry.db and drives/C:/WINDOWS.
    EXPECT_TRUE(fs::exists(first.root() / "machine.ini"));
    EXPECT_TRUE(fs::exists(first.root() / "registry.db"));
    EXPECT_TRUE(fs::is_directory(first.root() / "drives" / "C:" / "WINDOWS"));
    {
        // A nested TestMachine becomes current and sets ZRV_MACHINE to its root; once it is
        // destroyed, both return to the outer machine.
        test::TestMachine second;
        EXPECT_EQ(Machine::current().root(), second.root());
        EXPECT_EQ(qgetenv("ZRV_MACHINE").toStdString(), second.root().string());
    }
    EXPECT_EQ(qgetenv("ZRV_MACHINE").toStdString(), first.root().string());
    EXPECT_EQ(Machine::current().root(), first.root());
}

} // namespace
