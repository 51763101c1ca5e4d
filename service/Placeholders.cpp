#include "Placeholders.h"

#include <string_view>

namespace zrv::service {

namespace {

// The key of what stands between "{{" and "}}": "NAME:" is "NAME".
QByteArray key(std::string_view inner)
{
    if (!inner.empty() && inner.find(':') == inner.size() - 1)
        inner.remove_suffix(1);
    return QByteArray(inner.data(), qsizetype(inner.size()));
}

} // namespace

Placeholders::Placeholders(const ServiceProfile& profile)
{
    const auto add = [this](const QByteArray& name, const QString& value) {
        if (!value.isEmpty())
            m_values.insert(name, value.toLatin1());
    };
    add("setup", profile.authority(profile.setupHost()));
    add("image", profile.authority(profile.imageHost()));
    add("scheme", profile.scheme());
    add("port", QString::number(profile.port()));
    for (const QString& language : ServiceProfile::languages()) {
        const QString domain = profile.mailDomain(language);
        if (!domain.isEmpty())
            add("domain:" + language.toLatin1(), profile.authority(domain));
    }
    for (const QString& country : ServiceProfile::countries())
        add("premium:" + country.toLatin1(), profile.premiumAuthority(country));
}

QByteArray Placeholders::fill(const QByteArray& text) const
{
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
        const QByteArray value = m_values.value(key(all.substr(open + 2, close - open - 2)));
        out.append(all.data() + from, qsizetype(open - from));
        if (value.isEmpty()) {
            out += "{{";
            from = open + 2;
            continue;
        }
        out += value;
        from = close + 2;
    }
    out.append(all.data() + from, qsizetype(all.size() - from));
    return out;
}

} // namespace zrv::service
