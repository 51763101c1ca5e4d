#pragma once

#include "pages/Page.h"

namespace zrv::setup {

// The install options page: what to install and where, then the install run.
class FrmSetup : public Page
{
    Q_OBJECT

public:
    FrmSetup();

    // The two options that need a paying account: on and shown, or off and hidden with
    // their greyed pictures in their place.
    void offerPaidOptions(bool offered);
};

} // namespace zrv::setup
