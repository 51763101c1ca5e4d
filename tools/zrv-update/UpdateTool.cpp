#include "UpdateTool.h"

#include "TextProgressBar.h"
#include "ToolFailure.h"
#include "VersionEngineInterface.h"
#include "com/Automation.h"
#include "com/ComRuntime.h"
#include "com/QObjectDispatch.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QWidget>
#include <exception>

namespace zrv {
namespace {

QWidget* informationWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("frmInformations"))
            return widget;
    }
    return nullptr;
}

QString callText(IDispatch* engine, const char* name, const QVariantList& args)
{
    return callByName(engine, QString::fromLatin1(name), args, DISPATCH_METHOD).toString();
}

} // namespace

int UpdateTool::run(const UpdateArguments& arguments)
{
    return runReportingFailure("zrv-update", m_out, m_err, [&] {
        const ComPtr<IDispatch> engine =
            ComRuntime::createObject(VersionEngineClass::CLSID.toString());
        execute(engine.get(), arguments);
    });
}

void UpdateTool::execute(IDispatch* engine, const UpdateArguments& a)
{
    // A view that fails at its end (a file did not arrive) has filled its window all the
    // same: it is shown before the failure is reported.
    std::exception_ptr failure;
    try {
        call(engine, a);
    } catch (...) {
        failure = std::current_exception();
    }
    if (a.showsWindow())
        presentWindow();
    if (failure)
        std::rethrow_exception(failure);
}

void UpdateTool::call(IDispatch* engine, const UpdateArguments& a)
{
    using Command = UpdateArguments::Command;
    const QVariantList check{a.location, a.version, a.language};
    const QVariant bar = QObjectDispatch::toVariant(&m_progress);
    const QVariantList action{a.version, a.location, bar, a.language};
    switch (a.command) {
    case Command::Check:
        printResult(callText(engine, "checkVersion", check));
        break;
    case Command::MsgCheck:
        printResult(callText(engine, "msgCheckVersion", check));
        break;
    case Command::CheckUpdate:
        printResult(callText(engine, "checkUpdate", check));
        break;
    case Command::CheckSection:
        // A section check reads the descriptors an earlier check loaded; load them first.
        callText(engine, "checkUpdate", check);
        printResult(callText(engine, "checkUpdatesSection", check + QVariantList{a.section}));
        break;
    case Command::Setup:
        callByName(engine, QStringLiteral("setup"), action, DISPATCH_METHOD);
        break;
    case Command::Update:
        callByName(engine, QStringLiteral("updateMe"), action, DISPATCH_METHOD);
        break;
    case Command::View:
        callByName(engine, QStringLiteral("viewUpdate"), action, DISPATCH_METHOD);
        break;
    case Command::ViewLast:
        callByName(engine, QStringLiteral("viewLastRelease"), QVariantList{a.source} + action,
                   DISPATCH_METHOD);
        break;
    }
}

void UpdateTool::printResult(const QString& result)
{
    m_out << result;
    if (!result.isEmpty() && !result.endsWith(QLatin1Char('\n')))
        m_out << '\n';
}

void UpdateTool::presentWindow()
{
    QWidget* window = informationWindow();
    if (!window)
        return;
    if (!hasDisplay()) {
        QString text;
        if (QMetaObject::invokeMethod(window, "text", Q_RETURN_ARG(QString, text)))
            m_out << text;
        return;
    }
    m_out.flush();
    if (window->isVisible())
        QApplication::exec();
}

} // namespace zrv
