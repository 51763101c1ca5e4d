#pragma once

#include <QPoint>

class QLabel;
class QWidget;

namespace zrv::setup {

// The greyed picture of an empty option box, laid over an option that the account is
// not offered; hidden until the page shows it in the option's place (twips).
QLabel* greyedOption(QWidget* page, const char* name, const QPoint& twips);

} // namespace zrv::setup
