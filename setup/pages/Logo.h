#pragma once

#include <QString>

class QLabel;

namespace zrv::setup {

// Shows a brand logo of the program's resources in an image control, decoded in
// memory. Throws ComError when the resource is missing or is no picture.
void loadLogo(const QString& name, const QString& type, QLabel* image);

} // namespace zrv::setup
