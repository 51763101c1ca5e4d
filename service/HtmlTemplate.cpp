#include "HtmlTemplate.h"

#include <QFile>
#include <QRegularExpression>

namespace zrv::service {

QString HtmlTemplate::escape(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString HtmlTemplate::fill(const QString& name, const QHash<QString, QString>& values)
{
    QFile file(QStringLiteral(":/service/pages/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("page template %s is missing from the build", qPrintable(name));
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{(!?)([A-Za-z0-9_]+)\\}\\}"));
    QString out;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
        out += text.mid(from, match.capturedStart() - from);
        const QString value = values.value(match.captured(2));
        out += match.captured(1).isEmpty() ? escape(value) : value;
        from = match.capturedEnd();
    }
    out += text.mid(from);
    return out;
}

} // namespace zrv::service
