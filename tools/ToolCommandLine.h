#pragma once

#include <QCommandLineParser>
#include <QStringList>

namespace zrv {

// The command line of a client tool: options first (--machine DIR, --help, and the
// tool's own), then the command and its operands, which are never read as options.
class ToolCommandLine
{
public:
    explicit ToolCommandLine(const QList<QCommandLineOption>& ownOptions = {})
    {
        m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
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
