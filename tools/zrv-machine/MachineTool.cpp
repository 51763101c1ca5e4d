#include "MachineTool.h"

#include "MailClients.h"
#include "RegCommand.h"
#include "ToolError.h"
#include "machine/Machine.h"
#include "net/TrustedRoots.h"
#include "process/Processes.h"
#include "process/ProgramCommandLine.h"

#include <QFile>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace zrv::tools {
namespace {

void setMachineRoot(const QString& folder)
{
    if (folder.isEmpty())
        throw ToolError(QStringLiteral("Invalid syntax. --machine needs a folder."));
    Machine::setCurrentRoot(std::filesystem::path(QFile::encodeName(folder).toStdString()));
}

void requireArgumentCount(const QStringList& arguments, qsizetype count)
{
    if (arguments.size() != count)
        throw ToolError(QStringLiteral("Invalid syntax. Wrong number of arguments."));
}

// Adds the authorities of a certificate file to the machine's root store.
void trustRoots(const QString& file, QTextStream& out)
{
    QFile certificate(file);
    if (!certificate.open(QIODevice::ReadOnly))
        throw ToolError(QStringLiteral("%1: %2").arg(file, certificate.errorString()));
    try {
        for (const QString& thumbprint :
             TrustedRoots::add(Machine::current(), certificate.readAll()))
            out << "The machine trusts the authority " << thumbprint << ".\n";
    } catch (const TrustedRoots::Refused& refused) {
        throw ToolError(QStringLiteral("%1: %2").arg(file, QString::fromUtf8(refused.what())));
    }
}

} // namespace

MachineTool::MachineTool() : m_out(stdout), m_err(stderr) {}

int MachineTool::run(QStringList arguments)
{
    try {
        return dispatch(std::move(arguments));
    } catch (const std::exception& error) {
        m_out.flush();
        m_err << "ERROR: " << QString::fromUtf8(error.what()) << '\n';
        return 1;
    }
}

int MachineTool::dispatch(QStringList arguments)
{
    ProgramCommandLine line;
    QString error;
    if (!line.parse(arguments, error))
        throw ToolError(QStringLiteral("Invalid syntax. ") + error);
    if (line.helpAsked()) {
        printUsage(m_out);
        return 0;
    }
    if (line.machineGiven())
        setMachineRoot(line.machineRoot());
    arguments = line.words();
    if (arguments.isEmpty()) {
        printUsage(m_err);
        return 1;
    }
    const QString command = arguments.takeFirst();
    if (command == u"init") {
        requireArgumentCount(arguments, 0);
        const std::unique_ptr<Machine> machine = Machine::create(Machine::defaultRoot());
        m_out << "The machine at " << QFile::decodeName(machine->root().c_str()) << " is ready.\n";
        return 0;
    }
    if (command == u"path") {
        requireArgumentCount(arguments, 1);
        m_out << QFile::decodeName(Machine::current().mapPath(arguments.first()).c_str()) << '\n';
        return 0;
    }
    if (command == u"mail-clients") {
        requireArgumentCount(arguments, 1);
        placeMailClients(Machine::current(), arguments.first(), m_out);
        return 0;
    }
    if (command == u"trust") {
        requireArgumentCount(arguments, 1);
        trustRoots(arguments.first(), m_out);
        return 0;
    }
    if (command == u"run") {
        if (arguments.isEmpty())
            throw ToolError(QStringLiteral("Invalid syntax. Wrong number of arguments."));
        m_out.flush();
        return startProgramAndWait(joinCommandLine(arguments), WindowStyle::NormalFocus, -1);
    }
    if (command.compare(QStringLiteral("reg"), Qt::CaseInsensitive) == 0)
        return RegCommand(Machine::current().registry(), m_out).run(arguments);
    throw ToolError(QStringLiteral("Invalid syntax. Unknown command %1.").arg(command));
}

void MachineTool::printUsage(QTextStream& stream)
{
    stream << "Usage: zrv-machine [--machine DIR] COMMAND\n"
              "       zrv-machine --help\n"
              "\n"
              "  init                                create the machine, or check and complete it\n"
              "  reg query KEY [/v NAME | /ve] [/s]\n"
              "  reg add KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]\n"
              "  reg delete KEY [/v NAME | /ve | /va] /f\n"
              "  reg export KEY FILE [/y] [/utf8]    UTF-16 unless /utf8\n"
              "  reg import FILE\n"
              "  path WINDOWS-PATH                   the file a Windows path maps to\n"
              "  run WINDOWS-PATH [ARGS...]          start a program of the machine as its shell\n"
              "                                      does, wait for it, exit with its status\n"
              "  trust CERT.pem                      add the certificate authorities of a PEM or\n"
              "                                      DER file to the machine's trusted roots\n"
              "  mail-clients FOLDER                 put the stand-in mail clients "
              "FOLDER/msimn.exe and\n"
              "                                      FOLDER/outlook.exe where Windows keeps them, "
              "with\n"
              "                                      their App Paths (the service's setup/files "
              "folder)\n"
              "\n"
              "KEY starts with HKLM, HKCU, HKCR, HKU or their long names. Without /f an\n"
              "existing value is not replaced and nothing is deleted: the tool never asks.\n"
              "The machine is DIR, else $ZRV_MACHINE, else ~/.local/share/zorva/machine;\n"
              "only init makes one.\n";
}

} // namespace zrv::tools
