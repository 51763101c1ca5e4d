#pragma once

// What an independent reader of shell link files, lnkinfo of Debian's liblnk-utils,
// makes of a link.

#include "ProgramRun.h"

#include <QMap>
#include <QRegularExpression>
#include <QString>

#include <filesystem>

namespace zrv::test {

// lnkinfo's "Name : value" lines, by name; ok is false (and the output kept in
// report) when it could not read the file.
struct LinkReading
{
    bool ok = false;
    QMap<QString, QString> fields;
    QString report;

    QString operator[](const char* name) const { return fields.value(QString::fromLatin1(name)); }
};

inline LinkReading readLink(const std::filesystem::path& file)
{
    const ProgramResult result = run(QStringLiteral("lnkinfo"), {QString::fromStdString(file.string())});
    LinkReading reading;
    reading.report = result.outText() + result.errText();
    reading.ok = result.exitCode == 0;
    static const QRegularExpression field(QStringLiteral("^\\t+([^\\t:][^:]*?)\\s*:\\s?(.*)$"),
                                          QRegularExpression::MultilineOption);
    for (auto match = field.globalMatch(result.outText()); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        reading.fields.insert(line.captured(1).trimmed(), line.captured(2));
    }
    return reading;
}

} // namespace zrv::test
