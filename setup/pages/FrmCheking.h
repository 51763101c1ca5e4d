#pragma once

#include "pages/Page.h"

namespace zrv::setup {

// The check page: three marks ticked by a timer while the offer page loads behind it,
// then the account-type page.
class FrmCheking : public Page
{
    Q_OBJECT

public:
    FrmCheking();
};

} // namespace zrv::setup
