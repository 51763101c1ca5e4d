#include "LangArguments.h"

namespace zrv {
namespace {

struct CommandForm
{
    const char* name;
    LangArguments::Command command;
    bool needsDictionary;
    int minimumOperands;
    int maximumOperands; // -1: any number
};

constexpr CommandForm Forms[] = {
    {"word", LangArguments::Command::Word, true, 1, -1},
    {"languages", LangArguments::Command::Languages, true, 0, 0},
    {"id", LangArguments::Command::Id, false, 1, 1},
    {"default-language", LangArguments::Command::DefaultLanguage, false, 0, 0},
};

// Reads "--machine DIR", "--http LOCATION" and "--folder PATH" from the front of the line.
bool takeOptions(QStringList& rest, LangArguments& parsed, QString& error)
{
    while (!rest.isEmpty() && rest.first().startsWith(QLatin1String("--"))) {
        const QString option = rest.takeFirst();
        if (rest.isEmpty()) {
            error = option + QStringLiteral(" needs a value");
            return false;
        }
        const QString value = rest.takeFirst();
        if (option == QLatin1String("--machine")) {
            parsed.machineRoot = value;
            continue;
        }
        const bool http = option == QLatin1String("--http");
        if (!http && option != QLatin1String("--folder")) {
            error = QStringLiteral("unknown option ") + option;
            return false;
        }
        if (parsed.source != LangArguments::Source::None) {
            error = QStringLiteral("only one of --http and --folder");
            return false;
        }
        parsed.source = http ? LangArguments::Source::Http : LangArguments::Source::Folder;
        parsed.location = value;
    }
    return true;
}

} // namespace

LangArguments LangArguments::parse(const QStringList& arguments, QString& error)
{
    LangArguments parsed;
    QStringList rest = arguments;
    error.clear();
    if (!takeOptions(rest, parsed, error))
        return parsed;
    if (rest.isEmpty()) {
        error = QStringLiteral("no command");
        return parsed;
    }
    const QString name = rest.takeFirst();
    for (const CommandForm& form : Forms) {
        if (name != QLatin1String(form.name))
            continue;
        const bool hasDictionary = parsed.source != Source::None;
        if (form.needsDictionary != hasDictionary)
            error = name + (form.needsDictionary ? QStringLiteral(" needs --http or --folder")
                                                 : QStringLiteral(" takes no dictionary"));
        else if (rest.size() < form.minimumOperands
                 || (form.maximumOperands >= 0 && rest.size() > form.maximumOperands))
            error = QStringLiteral("wrong number of arguments for ") + name;
        parsed.command = form.command;
        parsed.operands = rest;
        return parsed;
    }
    error = QStringLiteral("unknown command ") + name;
    return parsed;
}

QString LangArguments::usage()
{
    return QStringLiteral(
        "usage: zrv-lang [--machine DIR] (--http LOCATION | --folder PATH) word KEY...\n"
        "       zrv-lang [--machine DIR] (--http LOCATION | --folder PATH) languages\n"
        "       zrv-lang [--machine DIR] id LANGID\n"
        "       zrv-lang [--machine DIR] default-language\n");
}

} // namespace zrv
