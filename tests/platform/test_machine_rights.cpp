/*
 * Checks that a machine whose profile marks its user as "standard" refuses writes to the machine
 * registry hive, the classes root, and the system and program folders, while the user's own hive
 * and other folders stay writable. Each test builds a fresh test::TestMachine, seeds data while
 * rights are still unrestricted, and only then calls makeStandardUser. The rights are read from
 * the profile at each write, so changing the profile part way through a test changes the next
 * result. errorNumber turns a thrown ComError into its number so that tables of paths can be
 * checked in one loop. The last test covers the error numbers of making and removing folders.
 */
#include "com/ComError.h"
#include "machine/Machine.h"
#include "machine/MachineFolders.h"
#include "machine/MachineProfile.h"
#include "net/HttpRequest.h"
#include "registry/RegFile.h"
#include "registry/RegistryStore.h"
#include "support/TestMachine.h"
#include "xml/XmlDocument.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace zrv;
namespace fs = std::filesystem;

namespace {

// Writes "standard" into the profile's Rights value; tests call it only after seeding, because
// from then on the seeding writes would be refused too.
void makeStandardUser(Machine& machine)
{
    machine.profile().setValue(QString::fromLatin1(MachineProfile::Rights),
                               QStringLiteral("standard"));
}

// The ComError number a call throws; 0 when it throws none.
int errorNumber(const std::function<void()>& call)
{
    // Only ComError is caught, so any other exception escapes errorNumber and fails the test
    // instead of reading as 0.
    try {
        call();
    } catch (const ComError& error) {
        return error.number();
    }
    return 0;
}

// Builds a string registry value from Latin-1 name and data; used both for the seeded "Kept" value
// and for the refused "New" value.
RegValue text(const char* name, const char* data)
{
    return RegValue::string(QString::fromLatin1(name), QString::fromLatin1(data));
}

} // namespace

TEST(MachineRights, AStandardUsersMachineRefusesEveryWriteToTheMachineHive)
{
    test::TestMachine tm;
    RegistryStore& registry = tm.machine().registry();
    // Seeds the same key with the value Kept in both hives, so the refused writes have a value to
    // delete and a tree to remove, and the user-hive writes start from the same state.
    for (const std::uint32_t root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        ASSERT_EQ(registry.createKeyAndSetValue(root, "SOFTWARE\\Zorva\\Sub", text("Kept", "yes")),
                  0);
    // The classes root key must exist before rights change, so the refused "delete key" has
    // something real to remove.
    ASSERT_EQ(registry.createKey(HKEY_CLASSES_ROOT, "Zorva.Object"), 0);
    makeStandardUser(tm.machine());

    using Write = std::function<long(std::uint32_t root, const QString& key)>;
    // Each row pairs a name for SCOPED_TRACE with a write that takes a root and a key, so the same
    // five writes run against every hive. The create forms target a "\New" subkey, which must
    // never appear.
    const struct
    {
        const char* what;
        Write write;
    } writes[] = {
        {"create key",
         [&](auto root, auto key) { return registry.createKey(root, key + "\\New"); }},
        {"set value",
         [&](auto root, auto key) { return registry.setValue(root, key, text("New", "x")); }},
        {"create key and set value",
         [&](auto root, auto key) {
             return registry.createKeyAndSetValue(root, key + "\\New", text("New", "x"));
         }},
        {"delete value",
         [&](auto root, auto key) { return registry.deleteValue(root, key, "Kept"); }},
        {"delete key", [&](auto root, auto key) { return registry.deleteTree(root, key); }},
    };
    // Every one of the five writes must come back ERROR_ACCESS_DENIED, on the machine hive and the
    // classes root alike.
    for (const auto& write : writes) {
        SCOPED_TRACE(write.what);
        EXPECT_EQ(write.write(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zorva\\Sub"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(write.write(HKEY_CLASSES_ROOT, "Zorva.Object"), ERROR_ACCESS_DENIED);
    }
    RegValue kept;
    // After the refusals, Kept is still readable, no New subkey exists, and the classes key still
    // opens, so even the refused "delete key" removed nothing.
    EXPECT_EQ(registry.queryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zorva\\Sub", "Kept", kept), 0);
    EXPECT_EQ(registry.openKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zorva\\Sub\\New"),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry.openKey(HKEY_CLASSES_ROOT, "Zorva.Object"), 0);
    // The user's own hive takes every write.
    for (const auto& write : writes) {
        SCOPED_TRACE(write.what);
        // "delete value" drops Kept and "delete key" drops the whole tree, so each write is
        // followed by re-creating the key with Kept; that way the next write starts from the
        // seeded state.
        EXPECT_EQ(write.write(HKEY_CURRENT_USER, "SOFTWARE\\Zorva\\Sub"), ERROR_SUCCESS);
        ASSERT_EQ(registry.createKeyAndSetValue(HKEY_CURRENT_USER, "SOFTWARE\\Zorva\\Sub",
                                                text("Kept", "yes")),
                  0);
    }
    // A .reg file is applied whole or not at all.
    EXPECT_THROW(RegFile::importData(
                     registry, "Windows Registry Editor Version 5.00\r\n\r\n"
                               "[HKEY_CURRENT_USER\\Software\\Imported]\r\n\"A\"=\"1\"\r\n\r\n"
                               "[HKEY_LOCAL_MACHINE\\Software\\Imported]\r\n\"A\"=\"1\"\r\n"),
                 RegFileError);
    // The HKCU section comes first and is itself writable, yet it must be absent after the HKLM
    // section causes the throw.
    EXPECT_EQ(registry.openKey(HKEY_CURRENT_USER, "Software\\Imported"), ERROR_FILE_NOT_FOUND);
    // The profile decides at each write.
    tm.machine().profile().setValue(QString::fromLatin1(MachineProfile::Rights),
                                    QStringLiteral("Administrator"));
    // The same RegistryStore reference now creates the subkey it refused before, with no new
    // machine or store in between.
    EXPECT_EQ(registry.createKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zorva\\Sub\\New"), ERROR_SUCCESS);
}

TEST(MachineRights, AStandardUsersMachineRefusesWritesInItsSystemAndProgramFolders)
{
    test::TestMachine tm;
    Machine& machine = tm.machine();
    const fs::path drive = machine.driveC();
    // "shortcut" is a link on the drive leading into system32, so a path through it must be
    // refused as if it named system32 directly.
    fs::create_directory_symlink(drive / "WINDOWS" / "system32", drive / "shortcut");
    // The refused paths include a lower-case spelling, a deeper path not yet made, folders named
    // by environment variables, the link, and the drives/C: route into the same drive. The allowed
    // ones show that a name merely starting with system32 is not inside it, that Temp and APPDATA
    // are writable, that the drive root itself is allowed, and that files of the test root or
    // beyond it are never refused.
    const struct
    {
        fs::path path;
        bool refused;
    } cases[] = {
        {machine.mapPath("C:\\WINDOWS\\system32"), true},
        {machine.mapPath("C:\\WINDOWS\\system32") / "new" / "deeper.dll", true},
        {drive / "windows" / "SYSTEM32" / "x.dll", true},
        {machine.mapPath("C:\\Program Files"), true},
        {machine.mapPath("%CommonProgramFiles%") / "Zorva", true},
        {drive / "shortcut" / "x.dll", true},
        {tm.root() / "drives" / "C:" / "Program Files" / "x", true},
        {drive / "WINDOWS" / "system32x", false},
        {machine.mapPath("C:\\WINDOWS\\Temp") / "x", false},
        {machine.mapPath("%APPDATA%") / "Zorva", false},
        {drive, false},
        {tm.root() / "registry.db", false},
        {tm.root().parent_path() / "elsewhere", false},
    };
    // Before the profile changes, every case is writable, so the refusals below come from the
    // rights alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(errorNumber([&] { machine.requireWritable(c.path); }), 0);
    }
    makeStandardUser(machine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        // The static form must give the same answers as the instance, which holds only while this
        // machine is the current one.
        EXPECT_EQ(errorNumber([&] { machine.requireWritable(c.path); }), c.refused ? 70 : 0);
        EXPECT_EQ(errorNumber([&] { Machine::requireWritableOnCurrent(c.path); }),
                  c.refused ? 70 : 0);
    }
}

TEST(MachineRights, ARefusalSaysWhatAndWhy)
{
    test::TestMachine tm;
    makeStandardUser(tm.machine());
    try {
        // The host path from mapPath must be reported back in its Windows form, C:\Program
        // Files\Zorva, together with the kind of folder it lies in.
        tm.machine().requireWritable(tm.machine().mapPath("C:\\Program Files") / "Zorva");
        FAIL() << "not refused";
    } catch (const ComError& error) {
        EXPECT_EQ(error.description(),
                  "Permission denied: C:\\Program Files\\Zorva is in the program folder, which a "
                  "standard user's machine does not let its programs change");
    }
}

TEST(MachineRights, WithoutAMachineNoPathIsRefused)
{
    test::TestMachine tm;
    makeStandardUser(tm.machine());
    const fs::path file = tm.machine().mapPath("C:\\WINDOWS\\system32") / "x.dll";
    const fs::path elsewhere = tm.root().parent_path() / "no-machine";
    // Pointing the current root at a folder that holds no machine makes the static check allow
    // even a system32 file of the standard-user machine.
    Machine::setCurrentRoot(elsewhere);
    EXPECT_EQ(errorNumber([&] { Machine::requireWritableOnCurrent(file); }), 0);
    // A drive_c-shaped path under the new root is not refused either, since no profile there says
    // standard.
    EXPECT_EQ(errorNumber([&] { Machine::requireWritableOnCurrent(elsewhere / "drive_c" / "x"); }),
              0);
}

TEST(MachineRights, ThePlatformsWritersKeepToTheRights)
{
    test::TestMachine tm;
    const fs::path system = tm.machine().mapPath("C:\\WINDOWS\\system32");
    makeStandardUser(tm.machine());

    XmlDocument document;
    ASSERT_TRUE(document.loadXML(QStringLiteral("<a/>")));
    // Each platform writer checks the rights before writing; the XML save throws the same 70 a
    // direct check throws.
    EXPECT_EQ(errorNumber([&] { document.save(system / "doc.xml"); }), 70);
    QString failure;
    EXPECT_FALSE(HttpRequest::downloadToFile(QStringLiteral("http://127.0.0.1:9/x.dll"),
                                             system / "x.dll", HttpRequest::Completeness::Marked,
                                             &failure));
    // The failure text must come from the rights check, not from the request to the address.
    EXPECT_TRUE(failure.startsWith("Permission denied")) << failure.toStdString();
    KeyPath software;
    ASSERT_TRUE(KeyPath::parse(QStringLiteral("HKCU\\Software"), software));
    EXPECT_THROW(RegFile::exportKey(tm.machine().registry(), software, system / "user.reg"),
                 RegFileError);
    // makeFolder takes a Windows path and maps it itself, so it is refused without the test
    // mapping it.
    EXPECT_EQ(errorNumber([] { makeFolder(QStringLiteral("C:\\WINDOWS\\system32\\made")); }), 70);
    // system32 staying empty shows that no writer left even a partial file before being refused.
    EXPECT_TRUE(fs::is_empty(system));

    // Outside those folders the same writers work.
    const fs::path temp = tm.machine().mapPath("%TEMP%");
    // The same document, key and folder call succeed in %TEMP%, so the refusals above come from
    // the folder, not from the writers.
    EXPECT_NO_THROW(document.save(temp / "doc.xml"));
    EXPECT_NO_THROW(RegFile::exportKey(tm.machine().registry(), software, temp / "user.reg"));
    EXPECT_NO_THROW(makeFolder(QStringLiteral("%TEMP%\\made")));
    EXPECT_TRUE(fs::is_directory(temp / "made"));
}

TEST(MachineRights, FoldersAreMadeAndRemovedAsTheLanguageDoes)
{
    test::TestMachine tm;
    const fs::path temp = tm.machine().mapPath("%TEMP%");
    // Builds a file, a folder with contents, and a link to that folder in %TEMP%, as things that
    // removeFolder must not take.
    std::ofstream(temp / "file.txt") << "x";
    fs::create_directories(temp / "full" / "inner");
    fs::create_directory_symlink(temp / "full", temp / "link");
    // The rows run in order and depend on one another: the second make of %TEMP%\new finds it
    // already made (75); a missing parent or a path climbing out of the drive gives 76. Removing
    // NEW in upper case removes the folder made earlier, removing it again gives 76, a file or a
    // link gives 76, and a folder with contents gives 75.
    const struct
    {
        const char* operation;
        const char* path;
        int error;
    } cases[] = {
        {"make", "%TEMP%\\new", 0},           {"make", "%TEMP%\\new", 75},
        {"make", "%TEMP%\\missing\\new", 76}, {"make", "C:\\..\\..\\outside", 76},
        {"remove", "%TEMP%\\NEW", 0},         {"remove", "%TEMP%\\new", 76},
        {"remove", "%TEMP%\\file.txt", 76},   {"remove", "%TEMP%\\link", 76},
        {"remove", "%TEMP%\\full", 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.path);
        const QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(errorNumber([&] {
                      if (c.operation == std::string("make"))
                          makeFolder(path);
                      else
                          removeFolder(path);
                  }),
                  c.error);
    }
    // After the failed removes, the file, the inner folder and the link all remain, so no remove
    // deleted contents or followed the link.
    EXPECT_TRUE(fs::exists(temp / "file.txt"));
    EXPECT_TRUE(fs::exists(temp / "full" / "inner"));
    EXPECT_TRUE(fs::exists(temp / "link"));
}
