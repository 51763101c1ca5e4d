#include "install/DiskRoom.h"

#include "install/PayloadCatalogue.h"
#include "install/ProgramResources.h"
#include "machine/InstallJournal.h"
#include "machine/Machine.h"

#include <filesystem>

namespace zrv::setup {
namespace {

constexpr qint64 MiB = 1 << 20;
// The release's files are small; the registry and the journal grow by less.
constexpr qint64 MarginBytes = 4 * MiB;

qint64 wholeMiB(qint64 bytes)
{
    return (bytes + MiB - 1) / MiB;
}

// The files the program carries, the room the install journal keeps for undoing, and
// the margin.
qint64 installationRoomBytes()
{
    qint64 bytes = InstallJournal::ReserveBytes + MarginBytes;
    for (const std::span<const Payload> payloads :
         {languagePagePayloads(), installSequencePayloads()})
        for (const Payload& payload : payloads)
            bytes += programResourceSize(QLatin1String(payload.resource), QStringLiteral("CUSTOM"));
    return bytes;
}

} // namespace

QString diskFullText()
{
    std::error_code error;
    const std::filesystem::space_info space =
        std::filesystem::space(Machine::current().driveC(), error);
    if (error)
        return {};
    const qint64 needed = installationRoomBytes();
    if (qint64(space.available) >= needed)
        return {};
    return QStringLiteral("The disk C: is full: Zorva Inside needs at least %1 MB free on it. "
                          "Please make room on the disk and start the setup again.")
        .arg(wholeMiB(needed));
}

} // namespace zrv::setup
