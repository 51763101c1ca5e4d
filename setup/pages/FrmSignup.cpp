#include "pages/FrmSignup.h"

namespace zrv::setup {

FrmSignup::FrmSignup() : Page(QStringLiteral("Frmsignup"), QSize(7185, 6360))
{
}

} // namespace zrv::setup
