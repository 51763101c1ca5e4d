/*
 * Looks up the system and Program Files folders through the shell. Each falls back to a fixed
 * default path when the shell's answer is empty.
 */
#include "install/SystemFolders.h"

#include "SpecialFolders.h"

namespace zrv::setup {
namespace {

constexpr int SystemFolderId = 37;
constexpr int ProgramFilesFolderId = 38;

// Unlike specialFolderPath, this appends no backslash, so shell results and fallbacks have the
// same form.
QString specialFolderOr(int id, const QString& fallback)
{
    const QString folder = getFolderPath(id, 0);
    return folder.isEmpty() ? fallback : folder;
}

} // namespace

QString systemFolder()
{
    return specialFolderOr(SystemFolderId, QStringLiteral("c:\\windows\\system32"));
}

QString programFilesFolder()
{
    return specialFolderOr(ProgramFilesFolderId, QStringLiteral("c:\\Program Files"));
}

} // namespace zrv::setup
