/*
 * Builds a name by dropping characters one at a time, then collapsing runs of dots, trimming the
 * ends and guarding device names, in that order.
 */
#include "install/SafeFileName.h"

#include "machine/WindowsNames.h"

#include <QRegularExpression>

namespace zrv::setup {
namespace {

bool isForbidden(QChar c)
{
    // Formatting characters too: a right-to-left mark can make a name read as another.
    return isForbiddenNameCharacter(c) || c.category() == QChar::Other_Control ||
           c.category() == QChar::Other_Format;
}

QString trimmedOfBlanksAndDots(const QString& text)
{
    static const QRegularExpression ends(QStringLiteral("^[\\s.]+|[\\s.]+$"));
    return QString(text).remove(ends);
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
    // Dots are collapsed before trimming. For example, "..a...b.." becomes ".a.b." and then "a.b".
    name = trimmedOfBlanksAndDots(name.replace(dots, QStringLiteral(".")));
    // The check comes after trimming, so " NUL." ends as "_NUL".
    return isDeviceName(name) ? QLatin1Char('_') + name : name;
}

} // namespace zrv::setup
