#include "UpdateArguments.h"

#include "ToolMain.h"

namespace zrv {
namespace {

struct CommandForm
{
    const char* name;
    UpdateArguments::Command command;
    bool takesSource;  // SOURCE before LOCATION
    bool takesSection; // SECTION after LANGUAGE
};

constexpr CommandForm Forms[] = {
    {"check", UpdateArguments::Command::Check, false, false},
    {"msg-check", UpdateArguments::Command::MsgCheck, false, false},
    {"check-update", UpdateArguments::Command::CheckUpdate, false, false},
    {"check-section", UpdateArguments::Command::CheckSection, false, true},
    {"setup", UpdateArguments::Command::Setup, false, false},
    {"update", UpdateArguments::Command::Update, false, false},
    {"view", UpdateArguments::Command::View, false, false},
    {"view-last", UpdateArguments::Command::ViewLast, true, false},
};

const CommandForm* formNamed(const QString& name)
{
    for (const CommandForm& form : Forms) {
        if (name == QLatin1String(form.name))
            return &form;
    }
    return nullptr;
}

} // namespace

UpdateArguments UpdateArguments::parse(const QStringList& arguments, QString& error)
{
    UpdateArguments parsed;
    error.clear();
    ProgramCommandLine line;
    if (!readCommonOptions(line, arguments, error, parsed))
        return parsed;
    QStringList rest = line.words();
    if (rest.isEmpty()) {
        error = QStringLiteral("no command");
        return parsed;
    }
    const QString name = rest.takeFirst();
    const CommandForm* form = formNamed(name);
    if (!form) {
        error = QStringLiteral("unknown command ") + name;
        return parsed;
    }
    if (rest.size() != 3 + int(form->takesSource) + int(form->takesSection)) {
        error = QStringLiteral("wrong number of arguments for ") + name;
        return parsed;
    }
    parsed.command = form->command;
    if (form->takesSource)
        parsed.source = rest.takeFirst();
    parsed.location = rest.takeFirst();
    parsed.version = rest.takeFirst();
    parsed.language = rest.takeFirst();
    if (form->takesSection)
        parsed.section = rest.takeFirst();
    return parsed;
}

QString UpdateArguments::usage()
{
    return QStringLiteral(
        "usage: zrv-update [--machine DIR] check|msg-check|check-update LOCATION VERSION LANGUAGE\n"
        "       zrv-update [--machine DIR] check-section LOCATION VERSION LANGUAGE SECTION\n"
        "       zrv-update [--machine DIR] setup|update|view LOCATION VERSION LANGUAGE\n"
        "       zrv-update [--machine DIR] view-last SOURCE LOCATION VERSION LANGUAGE\n"
        "       zrv-update --help\n");
}

} // namespace zrv
