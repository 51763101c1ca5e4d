#pragma once

#include "pages/Page.h"

namespace zrv::setup {

// The offer page: the service's offer comparison and the four offer buttons; each load
// makes a new step manager.
class FrmChoice : public Page
{
    Q_OBJECT

public:
    FrmChoice();
};

} // namespace zrv::setup
