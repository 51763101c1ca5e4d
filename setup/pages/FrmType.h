#pragma once

#include "pages/Page.h"

namespace zrv::setup {

// The account-type page: a new account (the offers) or an existing one (welcome).
class FrmType : public Page
{
    Q_OBJECT

public:
    FrmType();
};

} // namespace zrv::setup
