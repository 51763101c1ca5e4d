#include "FileInfo.h"

#include "xml/XmlNode.h"

#include <limits>

namespace zrv {
namespace {

// Whole numbers only, within 16 bits; anything else reads as 0.
std::int16_t majorValue(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        return 0;
    return static_cast<std::int16_t>(value);
}

} // namespace

FileInfo FileInfo::readEntry(const XmlNode& element)
{
    FileInfo info;
    info.description = element.attribute(QStringLiteral("description"));
    info.adate = element.attribute(QStringLiteral("date"));
    info.aTime = element.attribute(QStringLiteral("time"));
    info.destination = element.attribute(QStringLiteral("destination"));
    info.location = element.attribute(QStringLiteral("location"));
    info.Name = element.localName();
    info.version = element.attribute(QStringLiteral("version"));
    info.major = majorValue(element.attribute(QStringLiteral("major")));
    info.sha256 = element.attribute(QStringLiteral("sha256")).trimmed().toLower();
    return info;
}

} // namespace zrv
