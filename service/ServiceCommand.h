#pragma once

#include <QStringList>

namespace zrv::service {

// The command line of zrv-service:
//   zrv-service [--port N] [--scheme https|http] [--data DIR] [--profile FILE]
//               [--fault PATH:RULES]...
//   zrv-service profile [--profile FILE]
//   zrv-service account add ADDRESS PASSWORD [--country CODE] [--paying N] [--base64] [--data DIR]
//   zrv-service account list [--data DIR]
// Returns the process exit code: 0 done, 1 failure, 2 usage error.
int runServiceCommand(const QStringList& arguments);

} // namespace zrv::service
