#pragma once

#include <QString>
#include <QStringList>

namespace zrv {

// The command line of zrv-lang:
//   zrv-lang [--machine DIR] (--http LOCATION | --folder PATH) word KEY...
//   zrv-lang [--machine DIR] (--http LOCATION | --folder PATH) languages
//   zrv-lang [--machine DIR] id LANGID
//   zrv-lang [--machine DIR] default-language
//   zrv-lang --help
struct LangArguments
{
    enum class Source { None, Http, Folder };
    enum class Command { Word, Languages, Id, DefaultLanguage };

    bool help = false; // then nothing else is read
    QString machineRoot;
    Source source = Source::None;
    QString location; // the URL or folder the dictionary comes from
    Command command = Command::Word;
    QStringList operands; // the keys of "word", the identifier of "id"

    // Empty error when the line is one of the forms above.
    static LangArguments parse(const QStringList& arguments, QString& error);
    static QString usage();
};

} // namespace zrv
