#include "machine/WholeFile.h"

namespace zrv {

QString writeWholeFile(const std::filesystem::path& path, const QByteArray& content)
{
    QSaveFile file(QString::fromStdString(path.string()));
    return writeWhole(file, content);
}

QString writeWhole(QSaveFile& file, const QByteArray& content)
{
    // The commit takes a flush that fails for want of room as a success and leaves the
    // file short; a flush of our own sees the failure.
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush() &&
        file.commit())
        return {};
    return file.errorString();
}

} // namespace zrv
