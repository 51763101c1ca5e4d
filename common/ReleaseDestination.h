#pragma once

#include <QString>

namespace zrv {

// The target folder a release descriptor's "destination" names, read alike by the
// update engine that installs a file and by the setup program that checks it arrived:
// "[OS_SYSTEM]" and then "[APP_PATH]" replaced, every occurrence, letter case counting.
QString releaseDestination(const QString& destination, const QString& appPath);

// What "[OS_SYSTEM]" stands for, from the machine's variables windir and OS.
QString releaseSystemFolder(const QString& windir, const QString& os);

} // namespace zrv
