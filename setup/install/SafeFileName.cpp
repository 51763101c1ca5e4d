#include "install/SafeFileName.h"

#include <QRegularExpression>

namespace zrv::setup {
namespace {

bool isForbidden(QChar c)
{
    // Formatting characters too: a right-to-left mark can make a name read as another.
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
           QStringLiteral("\\/:*?\"<>|").contains(c);
}

QString trimmedOfBlanksAndDots(const QString& text)
{
    static const QRegularExpression ends(QStringLiteral("^[\\s.]+|[\\s.]+$"));
    return QString(text).remove(ends);
}

bool isDeviceName(const QString& name)
{
    static const QRegularExpression device(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

} // namespace

QString safeFileName(const QString& text)
{
    QString name;
    for (const QChar c : text) {
        if (!isForbidden(c))
            name += c;
    }
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    name = trimmedOfBlanksAndDots(name.replace(dots, QStringLiteral(".")));
    return isDeviceName(name) ? QLatin1Char('_') + name : name;
}

} // namespace zrv::setup
