#pragma once

#include "pages/Page.h"

namespace zrv::setup {

// The e-mail and password page.
class FrmSignup : public Page
{
    Q_OBJECT

public:
    FrmSignup();
};

} // namespace zrv::setup
