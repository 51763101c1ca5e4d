#include "LangTool.h"

#include "LanguageEngineInterface.h"
#include "ToolFailure.h"
#include "com/Automation.h"
#include "com/ComRuntime.h"
#include "ui/MessageBox.h"

#include <stdexcept>

namespace zrv {
namespace {

// Takes the engine's message boxes while it lives and prints them on err when it goes:
// a command line never waits for a click.
class PrintedBoxes
{
public:
    explicit PrintedBoxes(QTextStream& err) : m_err(err) {}
    ~PrintedBoxes()
    {
        for (const RecordedMessage& box : m_boxes.messages())
            m_err << "message: " << box.title << ": " << box.text << "\n";
    }
    PrintedBoxes(const PrintedBoxes&) = delete;
    PrintedBoxes& operator=(const PrintedBoxes&) = delete;

    bool any() const { return !m_boxes.messages().isEmpty(); }

private:
    QTextStream& m_err;
    MessageBoxRecorder m_boxes;
};

void loadDictionary(IDispatch* engine, const LangArguments& arguments, QTextStream& err)
{
    const QString operation = arguments.source == LangArguments::Source::Http
                                  ? QStringLiteral("initLanguageFromHTTP")
                                  : QStringLiteral("initLanguageFromHD");
    const PrintedBoxes boxes(err);
    callByName(engine, operation, QVariantList{arguments.location}, DISPATCH_METHOD);
    // The engine tells of a dictionary it could not load only by its message.
    if (boxes.any())
        throw std::runtime_error("the dictionary did not load");
}

} // namespace

int LangTool::run(const LangArguments& arguments)
{
    bool answered = false;
    const bool ran =
        runReportingFailure("zrv-lang", m_out, m_err, [&] { answered = execute(arguments); }) == 0;
    return ran && answered ? 0 : 1;
}

bool LangTool::execute(const LangArguments& arguments)
{
    const ComPtr<IDispatch> engine =
        ComRuntime::createObject(LanguageEngineClass::CLSID.toString());
    if (arguments.source != LangArguments::Source::None)
        loadDictionary(engine.get(), arguments, m_err);

    switch (arguments.command) {
    case LangArguments::Command::Word:
        return printWords(engine.get(), arguments.operands);
    case LangArguments::Command::Languages:
        for (const QString& language :
             callByName(engine.get(), QStringLiteral("getlstLanguages")).toStringList())
            m_out << language << "\n";
        break;
    case LangArguments::Command::Id:
        m_out << callByName(engine.get(), QStringLiteral("getLanguageById"),
                            QVariantList{arguments.operands.first()})
                     .toString()
              << "\n";
        break;
    case LangArguments::Command::DefaultLanguage:
        m_out << callByName(engine.get(), QStringLiteral("getLocalDefaultLanguage")).toString()
              << "\n";
        break;
    }
    return true;
}

bool LangTool::printWords(IDispatch* engine, const QStringList& keys)
{
    int failures = 0;
    for (const QString& key : keys) {
        const auto printWord = [&] {
            m_out << callByName(engine, QStringLiteral("getWord"), QVariantList{key}).toString();
        };
        failures += runReportingFailure("zrv-lang", m_out, m_err, printWord);
        m_out << "\n";
    }
    return failures == 0;
}

} // namespace zrv
