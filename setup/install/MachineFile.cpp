/*
 * Maps a Windows path into the machine through Machine::current() and turns any thrown
 * std::exception into a failure result: false for a write, not_found for a status.
 */
#include "install/MachineFile.h"

#include "machine/Machine.h"
#include "machine/MachineDrive.h"

namespace zrv::setup {

bool writeMachineFile(const QString& targetPath, const QByteArray& content)
{
    try {
        const Machine& machine = Machine::current();
        const auto target = machine.mapPath(targetPath);
        machine.requireWritable(target);
        // writeDriveFile reports trouble as a non-empty value, so an empty one means the file was
        // written.
        return writeDriveFile(target, content).isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

std::filesystem::file_status machinePathStatus(const QString& path)
{
    try {
        std::error_code ec;
        // The error_code overload returns a status without throwing, even when nothing is at the
        // path.
        return std::filesystem::status(Machine::current().mapPath(path), ec);
    } catch (const std::exception&) {
        return std::filesystem::file_status(std::filesystem::file_type::not_found);
    }
}

} // namespace zrv::setup
