#pragma once

#include "config/Message.h"

#include <optional>

namespace zrv::setup {

// True when the process may write to the system folder: a folder made there and
// removed again, through the machine's own check of the user's rights.
bool AdminTest();

// When AdminTest fails, the message that ends the program (id page + ".noRights"); a
// test that failed for want of room says that the disk is full instead (id page +
// ".diskFull"). None when the test passes.
std::optional<Message> rightsRefusal(const QString& page, const QString& title);

} // namespace zrv::setup
