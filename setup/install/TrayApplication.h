#pragma once

#include "config/Message.h"
#include "config/WizardLanguage.h"

#include <optional>

namespace zrv::setup {

// Starts the installed tray application, hidden. When it cannot be started, the
// message that names its file, for the success page to show.
std::optional<Message> startTrayApplication(const QString& installPath,
                                            const WizardLanguage& words);

} // namespace zrv::setup
