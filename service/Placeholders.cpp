#include "Placeholders.h"

#include <QHash>
#include <string_view>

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
    // A descriptor repeats a few names hundreds of times: each is looked up once.
    QHash<QByteArray, QByteArray> values;
    // std::string_view finds the marks several times faster than QByteArray does.
    const std::string_view all(text.constData(), size_t(text.size()));
    QByteArray out;
    out.reserve(text.size());
    size_t from = 0;
    while (true) {
        const size_t open = all.find("{{", from);
        const size_t close = open == all.npos ? all.npos : all.find("}}", open + 2);
        if (close == all.npos)
            break;
        const QByteArray inner(all.data() + open + 2, qsizetype(close - open - 2));
        auto found = values.constFind(inner);
        if (found == values.constEnd()) {
            const qsizetype colon = inner.indexOf(':');
            found =
                values.insert(inner, colon < 0 ? value(inner, {})
                                               : value(inner.left(colon), inner.mid(colon + 1)));
        }
        out.append(all.data() + from, qsizetype(open - from));
        if (found->isEmpty()) {
            out += "{{";
            from = open + 2;
            continue;
        }
        out += *found;
        from = close + 2;
    }
    out.append(all.data() + from, qsizetype(all.size() - from));
    return out;
}

} // namespace zrv::service
