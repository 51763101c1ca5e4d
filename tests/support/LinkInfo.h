#pragma once

// What an independent reader of shell link files, lnkinfo of Debian's liblnk-utils,
// makes of a link.

#include "ProgramRun.h"
#include "shell/ShortcutFile.h"

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <fstream>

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

// The header's show command (offset 60), read directly: this lnkinfo prints the
// target's size in its place.
inline std::uint32_t showCommandOf(const std::filesystem::path& file)
{
    std::ifstream input(file, std::ios::binary);
    unsigned char bytes[4] = {};
    input.seekg(60);
    input.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline LinkReading readLink(const std::filesystem::path& file)
{
    const ProgramResult result =
        run(QStringLiteral("lnkinfo"), {QString::fromStdString(file.string())});
    LinkReading reading;
    reading.report = result.outText() + result.errText();
    reading.ok = result.exitCode == 0;
    static const QRegularExpression field(
        QStringLiteral("^\\t+([^\\t:\\n][^:\\n]*?)[ \\t]*: ?(.*)$"),
        QRegularExpression::MultilineOption);
    for (auto match = field.globalMatch(result.outText()); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        reading.fields.insert(line.captured(1).trimmed(), line.captured(2));
    }
    return reading;
}

// A shortcut of the user's own, to a program of theirs.
inline ShortcutSettings ownShortcut()
{
    ShortcutSettings settings;
    settings.targetPath = QStringLiteral("C:\\mine\\own.exe");
    return settings;
}

} // namespace zrv::test
