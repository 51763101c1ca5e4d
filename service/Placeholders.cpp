#include "Placeholders.h"

namespace zrv::service {

QByteArray Placeholders::value(const QByteArray& name, const QByteArray& argument) const
{
    const QString key = QString::fromLatin1(argument);
    QString result;
    if (name == "setup" && argument.isEmpty())
        result = m_profile.authority(m_profile.setupHost());
    else if (name == "image" && argument.isEmpty())
        result = m_profile.authority(m_profile.imageHost());
    else if (name == "scheme" && argument.isEmpty())
        result = m_profile.scheme();
    else if (name == "port" && argument.isEmpty())
        result = QString::number(m_profile.port());
    else if (name == "domain" && !m_profile.mailDomain(key).isEmpty())
        result = m_profile.authority(m_profile.mailDomain(key));
    else if (name == "premium")
        result = m_profile.premiumAuthority(key);
    return result.toLatin1();
}

QByteArray Placeholders::fill(const QByteArray& text) const
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf("{{", from);
        const qsizetype close = open < 0 ? -1 : text.indexOf("}}", open + 2);
        if (close < 0)
            break;
        const QByteArray inner = text.mid(open + 2, close - open - 2);
        const qsizetype colon = inner.indexOf(':');
        const QByteArray replacement =
            colon < 0 ? value(inner, {}) : value(inner.left(colon), inner.mid(colon + 1));
        out += text.mid(from, open - from);
        if (replacement.isEmpty()) {
            out += "{{";
            from = open + 2;
            continue;
        }
        out += replacement;
        from = close + 2;
    }
    out += text.mid(from);
    return out;
}

} // namespace zrv::service
