#pragma once

#include "config/Message.h"

namespace zrv::setup {

// How the start-up checks ended.
struct SetupStart
{
    bool proceed = false;
    int status = 0;    // the program's exit status when it does not proceed
    Messages messages; // for the page to show, in order, whatever the end
};

// The checks before the first page shows, in order: the rights to install, this run
// the only one on the machine (a second run ends at once, without a word), and the
// installation's journal opened, a run that a kill cut short undone first. The page
// names the messages' ids. A run that an earlier start could not wholly undo, and said
// so, is the user's to decide on: ask puts the question SetupZI.notUndone, Yes tries
// again, No closes that run as it stands.
SetupStart startSetup(const QString& page, const MessageSink& ask);

} // namespace zrv::setup
