#include "pages/FrmRegistrationOk.h"

namespace zrv::setup {

FrmRegistrationOk::FrmRegistrationOk() : Page(QStringLiteral("frm_RegistrationOk"), QSize(10140, 7185))
{
}

} // namespace zrv::setup
