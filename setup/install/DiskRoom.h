#pragma once

#include <QString>

namespace zrv::setup {

// When the machine's drive C has less room free than an installation needs (the files
// the program carries, the room the install journal keeps for undoing, and a margin for
// the release's files, the registry and the journal's records), what the user is told:
// the disk is full and how much room the installation needs. Empty otherwise.
QString diskFullText();

} // namespace zrv::setup
