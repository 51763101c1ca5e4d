/*
 * Places a catalogue row's bytes at a machine path by the row's placement rule. The bytes are the
 * row's resource of type Custom, written through writeResourceToFile. dropPayload adds the
 * component's registration on top of placing.
 */
#include "install/PayloadPlacement.h"

#include "install/ComponentRegistration.h"
#include "install/MachineFile.h"
#include "install/ResourceFile.h"
#include "machine/Machine.h"
#include "machine/MachineDrive.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace zrv::setup {
namespace {

const QString ResourceType = QStringLiteral("Custom");

// A removal that fails or throws gives false, so Replace then keeps the old file and writes
// nothing.
bool removeFile(const QString& path)
{
    try {
        std::error_code ec;
        return removeDriveFile(Machine::current().mapPath(path), ec);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool placePayload(const Payload& payload, const QString& targetPath)
{
    switch (payload.placement) {
    case Placement::KeepIfPresent:
        // KeepIfPresent with a file already there writes nothing and returns false.
        if (machineHoldsFile(targetPath))
            return false;
        break;
    case Placement::Replace:
        if (machineHoldsFile(targetPath) && !removeFile(targetPath))
            return false;
        break;
    case Placement::Overwrite:
        break;
    }
    return writeResourceToFile(QString::fromLatin1(payload.resource), ResourceType, targetPath);
}

qint64 dropPayload(const Payload& payload, const QString& targetPath, int registrationBlanks)
{
    placePayload(payload, targetPath);
    // The placement result is not checked, so a kept or unwritten file is still registered.
    return payload.registered ? registerComponent(targetPath, registrationBlanks) : 0;
}

} // namespace zrv::setup
