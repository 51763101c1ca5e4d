// VersionEngine as a component object: early-bound slots, calls by name, updateMe as
// the default member, node results as objects, failures as (number, description).

#include "UpdateErrors.h"
#include "VersionEngineFixture.h"
#include "VersionEngineObject.h"
#include "com/Automation.h"
#include "com/ErrorInfo.h"

namespace zrv::test {
namespace {

// Drives one engine object the way a by-name caller and a typed caller would. SetUp prepares a
// remote release 13 and a local release 12, and each test builds a fresh object over the fixture's
// view provider. Calls go either through name lookup and default-member invocation, or through the
// typed methods of _VersionEngine. Progress is seen through a counting bar wrapped as a dispatch
// object, and installed bytes through the host file system. Failures arrive as ComError values or
// as raw HRESULTs that errorFromHresult decodes.
const QString English = QStringLiteral("english");
const QString Free = QStringLiteral("FREE");

// Only NextStep leaves a trace, so steps holds the number of NextStep calls a pass made; init and
// Reset are accepted and ignored.
class CountingProgressBar : public QObject
{
    Q_OBJECT
public:
    int steps = 0;
    Q_INVOKABLE void init(int) {}
    Q_INVOKABLE void NextStep() { ++steps; }
    Q_INVOKABLE void Reset() {}
};

class EngineObjectTest : public VersionEngineTest
{
protected:
    // The remote descriptor carries release 13 with description "d" and a.dll at version 2,
    // fetched from the files URL into [APP_PATH]. The local copy has release 12 with a.dll and
    // b.dll at version 1. A check therefore sees a newer release, and an update has exactly one
    // changed file to fetch.
    void SetUp() override
    {
        VersionEngineTest::SetUp();
        serveFile(QStringLiteral("a.dll"), "new a");
        const QString attributes =
            QStringLiteral("location=\"%1\" destination=\"[APP_PATH]\"").arg(filesUrl());
        publish(descriptorXml(
            English, releaseXml(Free, QStringLiteral("13"), QStringLiteral("description=\"d\""),
                                {{QStringLiteral("zorvaDlls"), {{"a.dll", "2", attributes}}}})));
        writeLocal(descriptorXml(English, releaseXml(Free, QStringLiteral("12"), {},
                                                     {{QStringLiteral("zorvaDlls"),
                                                       {{"a.dll", "1"}, {"b.dll", "1"}}}})));
    }
    // Each call makes a separate object, so a descriptor loaded by one call is queried later on
    // that same object, as NodesReachCallersAsObjects does.
    ComPtr<VersionEngineObject> newEngine() { return VersionEngineObject::create(viewProvider()); }
    QByteArray installedA() { return readFile(hostPath(AppFolder + QStringLiteral("a.dll"))); }

    CountingProgressBar m_bar;
};

// The name lookup is case-insensitive: UPDATEME maps to DISPID_VALUE. Invoking the default member
// with updateMe's argument order (version, location, bar, language) installs a.dll with one
// progress step.
TEST_F(EngineObjectTest, UpdateMeIsTheDefaultMember)
{
    const ComPtr<VersionEngineObject> engine = newEngine();
    const QString name = QStringLiteral("UPDATEME");
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(engine->GetIDsOfNames(IDispatch::IID, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(id, DISPID_VALUE);

    // The bar travels as a variant holding a dispatch object; m_bar.steps shows the engine reached
    // it by name.
    QVariantList args{Free, location(), QObjectDispatch::toVariant(&m_bar), English};
    callDefault(engine.get(), args, DISPATCH_METHOD);
    EXPECT_EQ(installedA(), QByteArray("new a"));
    EXPECT_EQ(m_bar.steps, 1);
    // checkVersion takes the location first, unlike updateMe; an empty result means no newer
    // release is left after the update.
    EXPECT_EQ(callByName(engine.get(), QStringLiteral("checkVersion"), {location(), Free, English}),
              QVariant(QString()));
}

// Typed calls pass every string by pointer, and setup leaves them as they were. setup installs
// a.dll but does not record release 13, so the checkVersion that follows still reports its
// description "d".
TEST_F(EngineObjectTest, SetupEarlyBound)
{
    const ComPtr<VersionEngineObject> engine = newEngine();
    _VersionEngine* early = engine.get();
    QString version = Free;
    QString where = location();
    QString language = English;
    const ComPtr<IDispatch> bar = QObjectDispatch::wrap(&m_bar);
    IDispatch* barPointer = bar.get();
    ASSERT_EQ(early->setup(&version, &where, &barPointer, &language), S_OK);
    EXPECT_EQ(installedA(), QByteArray("new a"));
    EXPECT_EQ(version, Free); // arguments stay as they were
    EXPECT_EQ(where, location());

    // result starts as "x", so the assertion shows that checkVersion overwrote it.
    QString result = QStringLiteral("x");
    ASSERT_EQ(early->checkVersion(&where, &version, &language, &result), S_OK);
    EXPECT_EQ(result, QStringLiteral("d"));
}

// Nodes come back as dispatch objects that answer nodeName, getAttribute and selectSingleNode by
// name. The FREE release found carries number 12, and b.dll exists only there, so these queries
// read the local copy.
TEST_F(EngineObjectTest, NodesReachCallersAsObjects)
{
    const ComPtr<VersionEngineObject> engine = newEngine();
    callByName(engine.get(), QStringLiteral("checkVersion"), {location(), Free, English});

    const ComPtr<IDispatch> release = toDispatch(callByName(
        engine.get(), QStringLiteral("getNodebyPath"), {QStringLiteral("//setup/english/FREE")}));
    ASSERT_TRUE(release);
    EXPECT_EQ(getProperty(release.get(), QStringLiteral("nodeName")),
              QVariant(QStringLiteral("FREE")));
    EXPECT_EQ(callByName(release.get(), QStringLiteral("getAttribute"), {QStringLiteral("number")}),
              QVariant(QStringLiteral("12")));
    const ComPtr<IDispatch> entry = toDispatch(callByName(
        release.get(), QStringLiteral("selectSingleNode"), {QStringLiteral("zorvaDlls/b.dll")}));
    ASSERT_TRUE(entry);
    EXPECT_EQ(callByName(entry.get(), QStringLiteral("getAttribute"), {QStringLiteral("version")}),
              QVariant(QStringLiteral("1")));

    const ComPtr<IDispatch> list =
        toDispatch(callByName(engine.get(), QStringLiteral("getListNodebyPath"),
                              {QStringLiteral("//setup/english/FREE/zorvaDlls/*")}));
    ASSERT_TRUE(list);
    EXPECT_EQ(getProperty(list.get(), QStringLiteral("length")), QVariant(2));
    // The default member of a list is its item, and index 1 gives b.dll, the second entry, so
    // indexes start at 0. An index past the end, 5 of 2, gives Nothing rather than an error.
    QVariantList second{1};
    const ComPtr<IDispatch> item = toDispatch(callDefault(list.get(), second));
    ASSERT_TRUE(item);
    EXPECT_EQ(getProperty(item.get(), QStringLiteral("nodeName")),
              QVariant(QStringLiteral("b.dll")));
    EXPECT_TRUE(isNothing(callByName(list.get(), QStringLiteral("item"), {5})));

    EXPECT_TRUE(isNothing(
        callByName(engine.get(), QStringLiteral("getNodebyPath"), {QStringLiteral("//nothing")})));
    // none starts as an unrelated non-null pointer, so the check proves that a path matching
    // nothing still returns S_OK and writes nullptr.
    IDispatch* none = reinterpret_cast<IDispatch*>(&m_bar);
    QString missing = QStringLiteral("//nothing");
    ASSERT_EQ(engine->getNodebyPath(&missing, &none), S_OK);
    EXPECT_EQ(none, nullptr);
}

// On a fresh object checkUpdatesSection fails with ObjectNotSet. A by-name caller gets a thrown
// ComError with source zrv_update. A typed caller gets a failing HRESULT, which errorFromHresult
// turns back into the same number and its description.
TEST_F(EngineObjectTest, FailuresReachBothKindsOfCaller)
{
    const ComPtr<VersionEngineObject> engine = newEngine();
    try {
        callByName(engine.get(), QStringLiteral("checkUpdatesSection"),
                   {location(), Free, English, QStringLiteral("zorvaDlls")});
        FAIL() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.number(), UpdateError::ObjectNotSet);
        EXPECT_EQ(error.source(), QStringLiteral("zrv_update"));
    }

    QString where = location();
    QString version = Free;
    QString language = English;
    QString section = QStringLiteral("zorvaDlls");
    QString result;
    const HRESULT status =
        engine->checkUpdatesSection(&where, &version, &language, &section, &result);
    EXPECT_TRUE(FAILED(status));
    const ComError error = errorFromHresult(status);
    EXPECT_EQ(error.number(), UpdateError::ObjectNotSet);
    EXPECT_EQ(error.description(),
              QStringLiteral("Object variable or With block variable not set"));
}

} // namespace
} // namespace zrv::test

#include "test_version_engine_object.moc"
