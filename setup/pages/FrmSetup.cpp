#include "pages/FrmSetup.h"

namespace zrv::setup {

FrmSetup::FrmSetup() : Page(QStringLiteral("frmSetup"), QSize(7185, 6360))
{
}

void FrmSetup::offerPaidOptions(bool)
{
}

} // namespace zrv::setup
