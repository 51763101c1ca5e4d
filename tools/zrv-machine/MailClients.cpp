#include "MailClients.h"

#include "ToolError.h"
#include "machine/Machine.h"
#include "registry/RegistryStore.h"
#include "shell/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <filesystem>

namespace zrv::tools {
namespace {

constexpr int ProgramFilesFolder = 38;

struct MailClient
{
    const char* standIn;      // its name in the source folder
    const char* programFiles; // its place below the Program Files folder
};

constexpr MailClient MailClients[] = {
    {"msimn.exe", "Outlook Express\\msimn.exe"},
    {"outlook.exe", "Microsoft Office\\OFFICE11\\OUTLOOK.EXE"},
};

QByteArray readStandIn(const QString& file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        throw ToolError(QStringLiteral("%1: %2").arg(file, input.errorString()));
    return input.readAll();
}

void writeProgram(const std::filesystem::path& target, const QByteArray& content)
{
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    const QString name = QFile::decodeName(target.c_str());
    if (ec)
        throw ToolError(QStringLiteral("%1: cannot make its folder").arg(name));
    QSaveFile output(name);
    if (!output.open(QIODevice::WriteOnly) || output.write(content) != content.size() ||
        !output.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                               QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                               QFile::ExeOther) ||
        !output.commit())
        throw ToolError(QStringLiteral("%1: %2").arg(name, output.errorString()));
}

} // namespace

void placeMailClients(Machine& machine, const QString& sourceFolder, QTextStream& out)
{
    // Both read first: a folder without one of them changes nothing.
    QList<QByteArray> standIns;
    for (const MailClient& client : MailClients)
        standIns.append(readStandIn(QDir(sourceFolder).filePath(QLatin1String(client.standIn))));
    const QString programFiles = machine.specialFolder(ProgramFilesFolder);
    for (qsizetype i = 0; i < standIns.size(); ++i) {
        const QString windowsPath =
            programFiles + u'\\' + QLatin1String(MailClients[i].programFiles);
        writeProgram(machine.mapPath(windowsPath), standIns[i]);
        const QString fileName = windowsPath.section(u'\\', -1);
        if (registerProgram(machine.registry(), fileName, windowsPath) != ERROR_SUCCESS)
            throw ToolError(
                QStringLiteral("%1 is not registered: the machine's registry refused the write")
                    .arg(fileName));
        out << windowsPath << '\n';
    }
}

} // namespace zrv::tools
