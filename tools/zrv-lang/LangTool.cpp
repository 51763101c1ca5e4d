#include "LangTool.h"

#include "language/LanguageEngineInterface.h"
#include "platform/Automation.h"
#include "platform/ComError.h"
#include "platform/ComRuntime.h"

namespace zrv {
namespace {

// Automation errors by their small number, statuses in the platform's hexadecimal form.
QString numberText(std::int32_t number)
{
    if (number >= 0)
        return QString::number(number);
    return QStringLiteral("0x")
           + QString::number(static_cast<std::uint32_t>(number), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

void loadDictionary(IDispatch* engine, const LangArguments& arguments)
{
    const QString operation = arguments.source == LangArguments::Source::Http
                                  ? QStringLiteral("initLanguageFromHTTP")
                                  : QStringLiteral("initLanguageFromHD");
    callByName(engine, operation, QVariantList{arguments.location}, DISPATCH_METHOD);
}

} // namespace

int LangTool::run(const LangArguments& arguments)
{
    try {
        execute(arguments);
        m_out.flush();
        return 0;
    } catch (const ComError& error) {
        m_out.flush();
        m_err << "zrv-lang: error " << numberText(error.number()) << ": " << error.description() << "\n";
    } catch (const std::exception& error) {
        m_out.flush();
        m_err << "zrv-lang: " << error.what() << "\n";
    }
    m_err.flush();
    return 1;
}

void LangTool::execute(const LangArguments& arguments)
{
    const ComPtr<IDispatch> engine = ComRuntime::createObject(LanguageEngineClass::CLSID.toString());
    if (arguments.source != LangArguments::Source::None)
        loadDictionary(engine.get(), arguments);

    switch (arguments.command) {
    case LangArguments::Command::Word:
        for (const QString& key : arguments.operands)
            m_out << callByName(engine.get(), QStringLiteral("getWord"), QVariantList{key}).toString() << "\n";
        break;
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
        m_out << callByName(engine.get(), QStringLiteral("getLocalDefaultLanguage")).toString() << "\n";
        break;
    }
}

} // namespace zrv
