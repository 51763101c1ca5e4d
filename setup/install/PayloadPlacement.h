#pragma once

#include <QString>

namespace zrv::setup {

// What happens to a file of the same name already at a payload's place.
enum class Placement {
    KeepIfPresent, // an existing file stays; only a missing one is written
    Replace,       // an existing file is deleted first; one that cannot be stays
    Overwrite,     // written without looking
};

// The folder a payload goes to; the install step knows the last two.
enum class PayloadFolder { System, Install, MailApplet };

// One row of the catalogue of files the program carries as resources of type CUSTOM.
struct Payload
{
    const char* resource;
    const char* fileName;
    PayloadFolder folder;
    Placement placement;
    bool registered;
};

// Applies the row's placement rule at targetPath (a Windows path of the machine);
// true when the payload's bytes were written there.
bool placePayload(const Payload& payload, const QString& targetPath);

// Places the payload and, for a registered one, starts its registration whatever the
// placement did; returns the registration's process id, 0 when none was started.
qint64 dropPayload(const Payload& payload, const QString& targetPath, int registrationBlanks = 1);

} // namespace zrv::setup
