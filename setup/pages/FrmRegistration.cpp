#include "pages/FrmRegistration.h"

namespace zrv::setup {

FrmRegistration::FrmRegistration() : Page(QStringLiteral("frm_registration"), QSize(10170, 8925))
{
}

void FrmRegistration::browse()
{
}

} // namespace zrv::setup
