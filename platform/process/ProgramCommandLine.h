#pragma once

#include <QCommandLineParser>
#include <QStringList>

namespace zrv {

// The command line of a program of the machine (the wizard, a client tool): options
// first (--machine DIR, --help, and the program's own), then the command and its
// operands, which are never read as options.
class ProgramCommandLine
{
public:
    // The words that main() was given after the program's name.
    static QStringList arguments(int argc, char* argv[])
    {
        QStringList words;
        for (int i = 1; i < argc; ++i)
            words.append(QString::fromLocal8Bit(argv[i]));
        return words;
    }

    explicit ProgramCommandLine(const QList<QCommandLineOption>& ownOptions = {})
    {
        m_parser.setOptionsAfterPositionalArgumentsMode(
            QCommandLineParser::ParseAsPositionalArguments);
        m_parser.addOptions(QList<QCommandLineOption>{m_machine, m_help} + ownOptions);
    }

    // False, with the reason in error, for an unknown option or one without its value.
    bool parse(const QStringList& arguments, QString& error)
    {
        // The parser takes the first word for the program's name.
        if (m_parser.parse(QStringList{QString()} + arguments))
            return true;
        error = m_parser.errorText();
        return false;
    }

    bool helpAsked() const { return m_parser.isSet(m_help); }
    bool machineGiven() const { return m_parser.isSet(m_machine); }
    QString machineRoot() const { return m_parser.value(m_machine); }
    const QCommandLineParser& parser() const { return m_parser; }
    QStringList words() const { return m_parser.positionalArguments(); }

private:
    QCommandLineParser m_parser;
    const QCommandLineOption m_machine{QStringLiteral("machine"), QString(), QStringLiteral("DIR")};
    const QCommandLineOption m_help{{QStringLiteral("h"), QStringLiteral("help")}};
};

} // namespace zrv
