// A client of the installed update engine, compiled apart from it: it creates the
// class through the machine's registry, calls setup through the early-bound interface
// and updateMe as the object's default member.

#include "InstalledUpdateEngine.h"
#include "VersionEngineInterface.h"
#include "com/Automation.h"
#include "com/ComRuntime.h"
#include "com/ErrorInfo.h"
#include "com/QObjectDispatch.h"
#include "support/TestApplication.h"

#include <QApplication>
#include <QWidget>

using namespace zrv;

namespace {

// A progress bar that records the calls the engine makes on it by name.
class ProgressRecorder : public QObject
{
    Q_OBJECT

public:
    // Invokable through the meta-object, so a dispatch wrapper can call them by name. Each call
    // appends one line, for example init(1) appends "init 1".
    Q_INVOKABLE void init(int steps) { calls.append(QStringLiteral("init %1").arg(steps)); }
    Q_INVOKABLE void NextStep() { calls.append(QStringLiteral("NextStep")); }
    Q_INVOKABLE void Reset() { calls.append(QStringLiteral("Reset")); }

    QStringList calls;
};

// The release type and language passed to every engine call in these tests.
const QString Version = QStringLiteral("FREE");
const QString Language = QStringLiteral("english");

class UpdateClientTest : public testing::Test
{
protected:
    // Creates the application once for the whole suite, before any widget exists; the
    // default-member test later walks the top-level widgets.
    static void SetUpTestSuite() { test::application(); }

    void SetUp() override
    {
        // Stops SetUp if installation failed, so no test runs against a machine without the
        // engine.
        ASSERT_NO_FATAL_FAILURE(test::installUpdateEngine(m_machine.machine()));
        // The files are served before the descriptor that names them is published.
        m_server.putFile(QStringLiteral("zrv_outlook.dll"), "add-in 1");
        m_server.putFile(QStringLiteral("outlookIntegration.xml"), "<dictionary/>");
        m_server.publish(release(QStringLiteral("12"), QStringLiteral("2.1.0.4")));
    }

    // Builds a descriptor numbered as given with two sections of one file each. The add-in in
    // zorvaDlls gets the given version; the dictionary in languageFile stays at 7. Both point at
    // the server's files URL.
    QByteArray release(const QString& number, const QString& addInVersion) const
    {
        return test::releaseDescriptor(
            number,
            {{QStringLiteral("zorvaDlls"), QStringLiteral("zrv_outlook.dll"), addInVersion,
              QStringLiteral("Mail add-in")},
             {QStringLiteral("languageFile"), QStringLiteral("outlookIntegration.xml"),
              QStringLiteral("7"), QStringLiteral("Dictionary")}},
            m_server.filesUrl());
    }

    std::filesystem::path installed(const QString& name)
    {
        return m_machine.machine().mapPath(test::AppPath + name);
    }

    // setup through slot 6, as the setup program calls it.
    void setupEarlyBound()
    {
        // Creation goes through the class id in the machine's registry, as any client of the
        // registered class would.
        const ComPtr<_VersionEngine> engine =
            ComRuntime::createInstance<_VersionEngine>(VersionEngineClass::CLSID);
        const ComPtr<IDispatch> bar = QObjectDispatch::wrap(&m_progress);
        // setup takes each argument by address. The locals let the test check afterwards that the
        // call left every one of them unchanged.
        QString version = Version;
        QString location = m_server.location();
        QString language = Language;
        // The bar pointer is also passed by address; the check after the call confirms it still
        // points to the same wrapper.
        IDispatch* pgrbar = bar.get();
        ASSERT_EQ(engine->setup(&version, &location, &pgrbar, &language), S_OK);
        EXPECT_EQ(version, Version);
        EXPECT_EQ(location, m_server.location());
        EXPECT_EQ(language, Language);
        EXPECT_EQ(pgrbar, bar.get());
    }

    test::TestMachine m_machine;
    test::ReleaseServer m_server;
    ProgressRecorder m_progress;
};

} // namespace

TEST_F(UpdateClientTest, SetupEarlyBoundInstallsEveryFileOfTheRelease)
{
    ASSERT_NO_FATAL_FAILURE(setupEarlyBound());
    EXPECT_EQ(test::readFile(installed(QStringLiteral("zrv_outlook.dll"))), "add-in 1");
    EXPECT_EQ(test::readFile(installed(QStringLiteral("outlookIntegration.xml"))), "<dictionary/>");
    // setup starts the bar for the sections that hold files and never resets it.
    EXPECT_EQ(m_progress.calls, QStringList({"init 1", "NextStep", "init 1", "NextStep"}));
}

TEST_F(UpdateClientTest, UpdateMeAsTheDefaultMemberInstallsTheChangedFile)
{
    ASSERT_NO_FATAL_FAILURE(setupEarlyBound());
    test::writeFile(installed(QStringLiteral("oi_setup.xml")),
                    release(QStringLiteral("12"), QStringLiteral("2.1.0.4")));
    m_server.putFile(QStringLiteral("zrv_outlook.dll"), "add-in 2");
    m_server.publish(release(QStringLiteral("13"), QStringLiteral("2.1.0.5")));
    // Drops the calls setup made, so the later expectation covers only the default-member pass.
    m_progress.calls.clear();

    const ComPtr<IDispatch> engine = ComRuntime::createObject(VersionEngineClass::CLSID.toString());
    // A late-bound call by name, with location, version and language in that order, on an object
    // created through its class id string.
    const QString check = callByName(engine.get(), QStringLiteral("checkVersion"),
                                     QVariantList{m_server.location(), Version, Language})
                              .toString();
    EXPECT_EQ(check, QStringLiteral("New address book [Major Release]"));
    QVariantList arguments{Version, m_server.location(), QObjectDispatch::toVariant(&m_progress),
                           Language};
    // Invokes the default member with DISPATCH_METHOD; its arguments come in the order version,
    // location, progress bar, language.
    callDefault(engine.get(), arguments, DISPATCH_METHOD);

    EXPECT_EQ(test::readFile(installed(QStringLiteral("zrv_outlook.dll"))), "add-in 2");
    // Only the add-in changed, so the dictionary was downloaded just once, during setup.
    EXPECT_EQ(m_server.fileRequests(QStringLiteral("outlookIntegration.xml")), 1); // by setup only
    EXPECT_EQ(m_progress.calls,
              QStringList({"init 1", "NextStep", "Reset", "init 1", "NextStep", "Reset", "Reset"}));
    // Once the pass has saved release 13 locally, which the next checks confirm, checkVersion
    // finds nothing newer and returns an empty string.
    EXPECT_EQ(callByName(engine.get(), QStringLiteral("checkVersion"),
                         QVariantList{m_server.location(), Version, Language})
                  .toString(),
              QString());
    const QByteArray local = test::readFile(installed(QStringLiteral("oi_setup.xml")));
    EXPECT_TRUE(local.contains("number=\"13\"")) << local.constData();
    EXPECT_TRUE(local.contains("version=\"2.1.0.5\"")) << local.constData();

    // The pass listed the file in the window, which stays hidden. Each test loads its own
    // copy of the library, so the process holds one window per copy.
    QStringList texts;
    // topLevelWidgets spans the whole process, so windows from earlier tests appear here too; only
    // those named frmInformations are inspected.
    for (QWidget* each : QApplication::topLevelWidgets()) {
        if (each->objectName() != QLatin1String("frmInformations"))
            continue;
        EXPECT_FALSE(each->isVisible());
        QString text;
        // text is reached through the meta-object, so this client needs no link to the window
        // class.
        ASSERT_TRUE(QMetaObject::invokeMethod(each, "text", Q_RETURN_ARG(QString, text)));
        texts.append(text);
    }
    // Exactly one window must list the new add-in row, with cells separated by tabs and an empty
    // fourth cell.
    EXPECT_EQ(texts.filter(QStringLiteral("zrv_outlook.dll\t2.1.0.5\tMail add-in\t\n")).size(), 1)
        << texts.join(QStringLiteral("----\n")).toStdString();
}

TEST_F(UpdateClientTest, FailureReachesBothKindsOfCaller)
{
    // A fresh engine holds no descriptor to check a section against.
    const ComPtr<_VersionEngine> engine =
        ComRuntime::createInstance<_VersionEngine>(VersionEngineClass::CLSID);
    QString location = m_server.location();
    QString version = Version;
    QString language = Language;
    QString section = QStringLiteral("zorvaDlls");
    QString result;
    // Clearing first ensures that takeErrorInfo afterwards can return only what this call set.
    clearErrorInfo();
    const HRESULT hr =
        engine->checkUpdatesSection(&location, &version, &language, &section, &result);
    // A failing HRESULT is negative.
    EXPECT_LT(hr, 0);
    const std::optional<ErrorInfo> info = takeErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_FALSE(info->description.isEmpty());

    // The same object, queried for IDispatch, serves the late-bound half of the check.
    const ComPtr<IDispatch> dispatch = engine.query<IDispatch>();
    ASSERT_TRUE(dispatch);
    try {
        callByName(dispatch.get(), QStringLiteral("checkUpdatesSection"),
                   QVariantList{location, version, language, section});
        ADD_FAILURE() << "no failure by name";
    } catch (const ComError& error) {
        // The late-bound error must carry the number errorFromHresult derives from the early-bound
        // HRESULT, and the same description.
        EXPECT_EQ(error.number(), errorFromHresult(hr).number());
        EXPECT_EQ(error.description(), info->description);
    }
}

#include "test_client_engine.moc"
