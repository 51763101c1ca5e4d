#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace zrv::service {

// The page templates compiled into the service. In a template, {{name}} stands
// for a value with the HTML special characters escaped and {{!name}} for a ready
// piece of markup; a name without a value gives nothing.
class HtmlTemplate
{
public:
    static QString escape(const QString& text);
    // `name` is a file of the service's page resources, such as "layout.html".
    static QString fill(const QString& name, const QHash<QString, QString>& values);
};

} // namespace zrv::service
