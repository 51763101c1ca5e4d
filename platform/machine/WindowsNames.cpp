#include "machine/WindowsNames.h"

#include <QStringList>
#include <algorithm>

namespace zrv {

bool isDeviceName(const QString& name)
{
    static const QStringList devices = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                        QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                        QStringLiteral("CONIN$"), QStringLiteral("CONOUT$"),
                                        QStringLiteral("CLOCK$")};
    // Windows drops the extension and the blanks before it: "nul.txt" and "COM1 " are
    // the devices too.
    QString base = name.section(u'.', 0, 0);
    while (base.endsWith(u' '))
        base.chop(1);
    base = base.toUpper();
    if (devices.contains(base))
        return true;
    // The superscript digits name the ports as well.
    static const QString portDigits = QStringLiteral("123456789\u00b9\u00b2\u00b3");
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           portDigits.contains(base[3]);
}

bool isForbiddenNameCharacter(QChar c)
{
    return c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c);
}

bool hasForbiddenNameCharacter(const QString& name)
{
    return std::any_of(name.begin(), name.end(), isForbiddenNameCharacter);
}

} // namespace zrv
