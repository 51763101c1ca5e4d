/*
 * Checks that an InstallLog opened on the path that besideJournal derives from a machine's
 * InstallJournal appends after what an earlier run left, and that it refuses a symbolic link at
 * that path. Each test makes a TestMachine and creates the log's parent folder itself. It then
 * seeds the file and calls open, write and close in that order. Finally it reads the bytes back
 * through contents.
 */
#include "machine/InstallJournal.h"
#include "machine/InstallLog.h"
#include "support/TestMachine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zrv::test {
namespace {

namespace fs = std::filesystem;

// Gives the whole file, or an empty array when it cannot be opened, so a missing file compares as
// empty instead of stopping the test.
QByteArray contents(const fs::path& file)
{
    QFile read(QString::fromStdString(file.string()));
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

TEST(InstallLog, AppendsToTheLogBesideTheJournal)
{
    TestMachine machine;
    const fs::path file = InstallLog::besideJournal(InstallJournal(machine.root()));
    fs::create_directories(file.parent_path());
    {
        QFile earlier(QString::fromStdString(file.string()));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier run\n");
    }
    InstallLog log;
    log.open(file);
    log.write(QStringLiteral("this run"));
    log.close();
    const QByteArray text = contents(file);
    EXPECT_TRUE(text.startsWith("earlier run\n")) << text.constData();
    // Only the ending is compared: the expected leading space shows that write puts something
    // before the text on each line.
    EXPECT_TRUE(text.endsWith(" this run\n")) << text.constData();
}

// The log's place is inside the machine; a link there must not carry the lines outside.
TEST(InstallLog, RefusesALinkInItsPlace)
{
    TestMachine machine;
    QTemporaryDir outside;
    const fs::path hostFile = outside.filePath(QStringLiteral("host.txt")).toStdString();
    {
        QFile host(QString::fromStdString(hostFile.string()));
        ASSERT_TRUE(host.open(QIODevice::WriteOnly));
        host.write("the host's own\n");
    }
    const fs::path file = InstallLog::besideJournal(InstallJournal(machine.root()));
    fs::create_directories(file.parent_path());
    const struct
    {
        const char* what;
        fs::path target;
    } cases[] = {
        {"a file outside", hostFile},
        {"a file not yet made outside", fs::path(outside.path().toStdString()) / "new.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's link is removed first. One target exists and must keep its bytes.
        // The other does not exist yet and must still not exist afterwards, so open may neither
        // write through the link nor create its target.
        fs::remove(file);
        fs::create_symlink(c.target, file);
        InstallLog log;
        try {
            log.open(file);
            log.write(QStringLiteral("a line"));
            ADD_FAILURE() << "the link was followed";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(file.string()), std::string::npos) << message;
            EXPECT_NE(message.find("symbolic link"), std::string::npos) << message;
        }
        // Whether open or write threw, the log must be left closed.
        EXPECT_FALSE(log.isOpen());
    }
    EXPECT_EQ(contents(hostFile), QByteArray("the host's own\n"));
    EXPECT_FALSE(fs::exists(fs::path(outside.path().toStdString()) / "new.txt"));
}

} // namespace
} // namespace zrv::test
