#pragma once

#include <QString>

namespace zrv::setup {

// The room an installation needs free on the machine's drive C: the files the program
// carries, the room the install journal keeps for undoing, and a margin for the
// release's files, the registry and the journal's records.
qint64 installationRoomBytes();

// When drive C has less room free than an installation needs, what the user is told:
// the disk is full and how much room the installation needs. Empty otherwise.
QString diskFullText();

} // namespace zrv::setup
