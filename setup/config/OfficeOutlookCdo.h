#pragma once

#include "config/Message.h"

#include <QtGlobal>

namespace zrv::setup {

// The Office Outlook step of the install sequence: places the Collaboration Data
// Objects library "CDO.DLL" in the folder of Outlook's mail control-panel applet (the
// "mlcfg32.cpl" value under HKEY_CURRENT_USER "Control Panel\MMCPL", the applet's name
// removed in any letter case) and starts its registration. Without that value the step
// does nothing; when the value names no folder that exists it tells "Office Outlook
// Error" (box "frmSetup.outlookProfile") and writes nothing. Returns the registration's
// process id, 0 when none was started.
qint64 installOfficeOutlookCdo(const MessageSink& tell);

} // namespace zrv::setup
