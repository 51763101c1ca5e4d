#pragma once

#include "pages/Page.h"

namespace zrv::setup {

// The registration confirmation page: install now, or finish without installing.
class FrmRegistrationOk : public Page
{
    Q_OBJECT

public:
    FrmRegistrationOk();
};

} // namespace zrv::setup
