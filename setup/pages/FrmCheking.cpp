#include "pages/FrmCheking.h"

namespace zrv::setup {

FrmCheking::FrmCheking() : Page(QStringLiteral("frm_cheking"), QSize(10080, 7170))
{
}

} // namespace zrv::setup
