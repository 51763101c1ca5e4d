#pragma once

#include <QString>

namespace zrv::DescriptorPaths {

// The XPaths of the release descriptor; the parts are inserted as they are.
inline QString releasePath(const QString& language, const QString& type)
{
    return QStringLiteral("//setup/") + language + u'/' + type;
}
inline QString sectionPattern(const QString& language, const QString& type, const QString& section)
{
    return releasePath(language, type) + u'/' + section + QStringLiteral("/*");
}
inline QString localEntryPath(const QString& language, const QString& type, const QString& section,
                              const QString& name)
{
    return releasePath(language, type) + u'/' + section + u'/' + name;
}

} // namespace zrv::DescriptorPaths
