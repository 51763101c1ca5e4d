#include "LangArguments.h"

#include "ToolMain.h"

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

// The command and its operands, checked against its form.
void readCommand(QStringList words, LangArguments& parsed, QString& error)
{
    if (words.isEmpty()) {
        error = QStringLiteral("no command");
        return;
    }
    const QString name = words.takeFirst();
    for (const CommandForm& form : Forms) {
        if (name != QLatin1String(form.name))
            continue;
        const bool hasDictionary = parsed.source != LangArguments::Source::None;
        if (form.needsDictionary != hasDictionary)
            error = name + (form.needsDictionary ? QStringLiteral(" needs --http or --folder")
                                                 : QStringLiteral(" takes no dictionary"));
        else if (words.size() < form.minimumOperands ||
                 (form.maximumOperands >= 0 && words.size() > form.maximumOperands))
            error = QStringLiteral("wrong number of arguments for ") + name;
        parsed.command = form.command;
        parsed.operands = words;
        return;
    }
    error = QStringLiteral("unknown command ") + name;
}

} // namespace

LangArguments LangArguments::parse(const QStringList& arguments, QString& error)
{
    LangArguments parsed;
    error.clear();
    const QCommandLineOption http(QStringLiteral("http"), QString(), QStringLiteral("LOCATION"));
    const QCommandLineOption folder(QStringLiteral("folder"), QString(), QStringLiteral("PATH"));
    ProgramCommandLine line({http, folder});
    if (!readCommonOptions(line, arguments, error, parsed))
        return parsed;
    const QCommandLineParser& options = line.parser();
    if (options.isSet(http) && options.isSet(folder)) {
        error = QStringLiteral("only one of --http and --folder");
        return parsed;
    }
    if (options.isSet(http) || options.isSet(folder)) {
        parsed.source = options.isSet(http) ? Source::Http : Source::Folder;
        parsed.location = options.value(options.isSet(http) ? http : folder);
    }
    readCommand(line.words(), parsed, error);
    return parsed;
}

QString LangArguments::usage()
{
    return QStringLiteral(
        "usage: zrv-lang [--machine DIR] (--http LOCATION | --folder PATH) word KEY...\n"
        "       zrv-lang [--machine DIR] (--http LOCATION | --folder PATH) languages\n"
        "       zrv-lang [--machine DIR] id LANGID\n"
        "       zrv-lang [--machine DIR] default-language\n"
        "       zrv-lang --help\n");
}

} // namespace zrv
