#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <filesystem>

namespace zrv {

// Writes content as the whole file at path (a host path) in one step: beside it first,
// then renamed over it, so that nothing ever sees half a file. Empty when it is written;
// else why not (a full disk included), and what was there stays.
QString writeWholeFile(const std::filesystem::path& path, const QByteArray& content);
// The same through a file not yet opened.
QString writeWhole(QSaveFile& file, const QByteArray& content);

} // namespace zrv
