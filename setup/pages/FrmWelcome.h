#pragma once

#include "pages/Page.h"

namespace zrv::setup {

// The welcome page of the existing-account half; closes Office Outlook when it loads.
class FrmWelcome : public Page
{
    Q_OBJECT

public:
    FrmWelcome();
};

} // namespace zrv::setup
