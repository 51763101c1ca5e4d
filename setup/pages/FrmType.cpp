#include "pages/FrmType.h"

namespace zrv::setup {

FrmType::FrmType() : Page(QStringLiteral("frm_type"), QSize(10080, 7170))
{
}

} // namespace zrv::setup
