/*
 * Tests writeResourceToFile and placePayload, which put a carried resource at a Windows-style path
 * on a TestMachine. An existing file is matched without regard to letter case, and a shorter
 * resource over a longer file leaves only the resource's bytes. A file another process has mapped
 * is replaced by a new file, so the mapping still shows the old bytes. A failed write changes
 * nothing under drive C and writes nothing beside the machine root.
 */
#include "PayloadFiles.h"
#include "install/PayloadPlacement.h"
#include "install/ProgramResources.h"
#include "install/ResourceFile.h"
#include "support/TestMachine.h"

#include <QDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zrv;
using namespace zrv::setup;
using namespace zrv::test;
namespace fs = std::filesystem;

namespace {

// %1 takes a file name; an empty argument gives the system folder itself.
const QString SystemFile = QStringLiteral("C:\\WINDOWS\\system32\\%1");

QStringList folderEntries(const fs::path& folder)
{
    // Hidden files are listed too, so a leftover temporary with a hidden name would be counted.
    return QDir(QString::fromStdString(folder.string())).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(ResourceFile, ALongerEarlierFileLeavesNoTailAndKeepsItsName)
{
    TestMachine tm;
    const fs::path existing = tm.machine().mapPath(SystemFile.arg(QStringLiteral("MyDrive.LNK")));
    writeHost(existing, QByteArray(4000, 'x'));

    // The lower-case name must reach the existing mixed-case file.
    EXPECT_TRUE(writeResourceToFile(QStringLiteral("BINARY"), QStringLiteral("WEBFOLDER"),
                                    SystemFile.arg(QStringLiteral("mydrive.lnk"))));
    EXPECT_EQ(readHost(existing),
              programResource(QStringLiteral("BINARY"), QStringLiteral("WEBFOLDER")));
    // The file of any letter case is the one written, as on the platform; no temporary stays.
    const QStringList files = folderEntries(existing.parent_path());
    EXPECT_EQ(files.filter(QStringLiteral("mydrive"), Qt::CaseInsensitive),
              QStringList{QStringLiteral("MyDrive.LNK")});
    // A single entry shows no temporary was left beside the written file.
    EXPECT_EQ(files.size(), 1);
}

TEST(ResourceFile, AFileAnotherProcessHasMappedIsReplacedNotRewritten)
{
    // Rewriting in place would change (or cut short) what the mapping shows.
    for (const char* resource : {"DLL_LANGUAGE", "DLL_CDO"}) {
        SCOPED_TRACE(resource);
        TestMachine tm;
        const Payload& row = catalogueRow(resource);
        const QString path = SystemFile.arg(QString::fromLatin1(row.fileName));
        const fs::path file = tm.machine().mapPath(path);
        const QByteArray old(8192, 'o');
        writeHost(file, old);
        // The old content is mapped shared before placing. A shared mapping shows later writes to
        // the same file, so an unchanged view together with a new inode number proves the file was
        // replaced, not rewritten.
        const int descriptor = ::open(file.c_str(), O_RDONLY);
        ASSERT_GE(descriptor, 0);
        struct stat before
        {
        };
        ASSERT_EQ(::fstat(descriptor, &before), 0);
        void* mapping = ::mmap(nullptr, old.size(), PROT_READ, MAP_SHARED, descriptor, 0);
        ASSERT_NE(mapping, MAP_FAILED);

        EXPECT_TRUE(placePayload(row, path));

        struct stat after
        {
        };
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino);
        EXPECT_EQ(QByteArray(static_cast<const char*>(mapping), old.size()), old);
        EXPECT_EQ(readHost(file),
                  programResource(QString::fromLatin1(resource), QStringLiteral("Custom")));
        ::munmap(mapping, old.size());
        ::close(descriptor);
    }
}

TEST(ResourceFile, AFailedWriteLeavesWhatWasThere)
{
    struct Case
    {
        const char* what;
        QString resource;
        QString path;
    };
    const Case cases[] = {
        {"missing folder", QStringLiteral("ICON"), QStringLiteral("C:\\nowhere\\icon.ico")},
        {"missing resource", QStringLiteral("DLL_NONE"),
         SystemFile.arg(QStringLiteral("kept.dll"))},
        {"path outside the machine", QStringLiteral("ICON"),
         QStringLiteral("C:\\..\\..\\icon.ico")},
        {"folder in the way", QStringLiteral("ICON"), QStringLiteral("C:\\WINDOWS\\system32")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm;
        // Each case gets a new machine with one file in the system folder, and all entries under
        // drive C are counted before the write.
        const fs::path system = tm.machine().mapPath(SystemFile.arg(QString()));
        writeHost(system / "kept.dll", "kept");
        const fs::path drive = tm.machine().driveC();
        const auto entriesBefore = std::distance(fs::recursive_directory_iterator(drive), {});

        EXPECT_FALSE(writeResourceToFile(c.resource, QStringLiteral("Custom"), c.path));

        EXPECT_EQ(readHost(system / "kept.dll"), QByteArray("kept"));
        EXPECT_EQ(std::distance(fs::recursive_directory_iterator(drive), {}), entriesBefore);
        // A path climbing above drive C must not create a file beside the machine root.
        EXPECT_FALSE(fs::exists(tm.root().parent_path() / "icon.ico"));
    }
}
