#include "StandInPrograms.h"

#include "TestMachine.h"
#include "WaitFor.h"
#include "machine/Machine.h"
#include "process/MachineProcesses.h"

#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>

namespace zrv::test {
namespace {

bool standInRuns()
{
    for (const ProcessEntry& process : machineProcessSnapshot()) {
        if (process.exeName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

void placeStandIn(const QString& windowsPath)
{
    namespace fs = std::filesystem;
    const fs::path script =
        TestMachine::sourceDir() / "service/data/published/setup/files/Zrv_SysTray.exe";
    const fs::path target = Machine::current().mapPath(windowsPath);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    // ASSERT_* returns only from this function, so the caller carries on after a failure; the test
    // is still marked failed.
    ASSERT_FALSE(ec) << target;
    fs::copy_file(script, target, fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << script << " -> " << target << ": " << ec.message();
    // Owner gets read, write and execute, group gets read and execute, others get nothing.
    fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    ec);
    ASSERT_FALSE(ec) << target;
}

QList<StartedProgram> startedPrograms(int timeoutMs)
{
    EXPECT_TRUE(waitFor([] { return !standInRuns(); }, timeoutMs)) << "a stand-in still runs";
    QFile log(QFile::decodeName(
        Machine::current().mapPath(QStringLiteral("C:\\WINDOWS\\Temp\\started.log")).c_str()));
    QList<StartedProgram> started;
    // A log that cannot be opened gives an empty list, the same as one with no lines.
    if (!log.open(QIODevice::ReadOnly))
        return started;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        // QList::value gives an empty array for a missing field, so a short line still yields an
        // entry with empty strings.
        started.append({QString::fromUtf8(fields.value(0)), QString::fromUtf8(fields.value(1)),
                        QString::fromUtf8(fields.value(2))});
    }
    return started;
}

} // namespace zrv::test
