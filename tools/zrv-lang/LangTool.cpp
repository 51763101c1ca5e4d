#include "LangTool.h"

#include "language/LanguageEngineInterface.h"
#include "platform/Automation.h"
#include "platform/ComRuntime.h"
#include "tools/ToolFailure.h"

namespace zrv {
namespace {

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
    return runReportingFailure("zrv-lang", m_out, m_err, [&] { execute(arguments); });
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
