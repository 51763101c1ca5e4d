#pragma once

#include <QByteArray>
#include <QString>

namespace zrv::setup {

// The bytes of one of the program's own resources, found by type and name without
// regard to case ("Custom" finds "CUSTOM"). Throws ComError when there is none.
QByteArray programResource(const QString& name, const QString& type);

// Its size in bytes, found the same way; 0 when there is none.
qint64 programResourceSize(const QString& name, const QString& type);

} // namespace zrv::setup
