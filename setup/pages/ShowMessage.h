#pragma once

#include "config/Message.h"

namespace zrv::setup {

// Shows what a back-end step had to say, as a message box, and gives the button chosen.
int showMessage(const Message& message);
void showMessages(const Messages& messages);

} // namespace zrv::setup
