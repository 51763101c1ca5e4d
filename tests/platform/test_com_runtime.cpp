// A client of the test component compiled apart from it: it includes only the
// component's interface header and creates the class through the machine's registry.

#include "CalculatorInterface.h"
#include "com/Automation.h"
#include "com/ComRuntime.h"
#include "com/ErrorInfo.h"
#include "registry/RegistryStore.h"
#include "support/ProgramRun.h"
#include "support/TestMachine.h"

#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>

using namespace zrv;
using namespace zrv::test;
namespace fs = std::filesystem;

namespace {

// The library's Windows path inside the test machine; the fixture copies the built component to
// where it maps.
const QString SystemLibrary = QStringLiteral("C:\\WINDOWS\\system32\\zrv_test.dll");

// Runs the built regsvr32 program with the given arguments and returns its exit code and output.
ProgramResult regsvr32(const QStringList& arguments)
{
    return runBuilt("regsvr32", arguments);
}

// Every key and value of the machine's registry, one line each.
void listKeys(const RegistryStore& registry, std::uint32_t root, const QString& path,
              QStringList& lines)
{
    // A line for the key with its root and path, one per value with name, type and hex data, then
    // each subkey in turn, so two snapshots match only if keys, values and data all match.
    lines << KeyPath::rootName(root) + QLatin1Char('\\') + path;
    QList<RegValue> values;
    registry.enumValues(root, path, values);
    for (const RegValue& value : values)
        lines << QStringLiteral("  %1 %2 %3")
                     .arg(value.name)
                     .arg(value.type)
                     .arg(QString::fromLatin1(value.data.toHex()));
    QStringList keys;
    registry.enumKeys(root, path, keys);
    for (const QString& key : keys)
        listKeys(registry, root, path.isEmpty() ? key : path + QLatin1Char('\\') + key, lines);
}

QStringList registrySnapshot()
{
    QStringList lines;
    for (std::uint32_t root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS})
        listKeys(Machine::current().registry(), root, QString(), lines);
    return lines;
}

QString classesDefault(const QString& key)
{
    RegValue value;
    // Reads the default, unnamed value of a key under HKEY_CLASSES_ROOT.
    if (Machine::current().registry().queryValue(HKEY_CLASSES_ROOT, key, QString(), value) !=
        ERROR_SUCCESS)
        return QStringLiteral("<missing>");
    return value.text();
}

class ComRuntimeTest : public testing::Test
{
protected:
    ComRuntimeTest()
    {
        m_machine.machine();
        m_built = TestMachine::binaryDir() / "libzrv_test_component.so";
        m_installed = m_machine.machine().mapPath(SystemLibrary);
        // Each test starts with the built component installed at SystemLibrary's mapped path.
        fs::copy_file(m_built, m_installed);
    }

    // Returns the ComError number createObject throws for the class text, or 0 if creation
    // succeeds.
    std::int32_t creationError(const QString& classText)
    {
        try {
            ComRuntime::createObject(classText);
        } catch (const ComError& error) {
            return error.number();
        }
        return 0;
    }

    TestMachine m_machine;
    fs::path m_built;
    fs::path m_installed;
};

TEST_F(ComRuntimeTest, RegisterThenUnregisterLeavesTheRegistryAsItWas)
{
    // Taken before registering, so the final comparison shows that unregistering removed
    // everything registering wrote.
    const QStringList before = registrySnapshot();
    ASSERT_EQ(regsvr32({QStringLiteral("/s"), SystemLibrary}).exitCode, 0);
    const QString clsid = QStringLiteral("CLSID\\") + CLSID_Calculator.toString();
    EXPECT_EQ(classesDefault(clsid), QString::fromLatin1(ProgId_Calculator));
    EXPECT_EQ(classesDefault(clsid + QStringLiteral("\\InprocServer32")), SystemLibrary);
    EXPECT_EQ(classesDefault(QString::fromLatin1(ProgId_Calculator) + QStringLiteral("\\CLSID")),
              CLSID_Calculator.toString());
    EXPECT_EQ(classesDefault(QStringLiteral("Interface\\") + IID__Calculator.toString()),
              QStringLiteral("_Calculator"));
    EXPECT_EQ(
        classesDefault(
            QStringLiteral("TypeLib\\%1\\1.0\\0\\win32").arg(LIBID_ZrvTestComponent.toString())),
        SystemLibrary);

    // Registering twice writes the same keys once; unregistering removes them all.
    ASSERT_EQ(regsvr32({QStringLiteral("-S"), SystemLibrary}).exitCode, 0);
    // Options are matched regardless of case and of a "/" or "-" prefix, as -S, /U and /u show.
    ASSERT_EQ(regsvr32({QStringLiteral("/U"), QStringLiteral("/s"), SystemLibrary}).exitCode, 0);
    EXPECT_EQ(registrySnapshot(), before);
}

TEST_F(ComRuntimeTest, UnregisterKeepsWhatOthersHold)
{
    RegistryStore& registry = Machine::current().registry();
    // A class key the component does not own; it is in the before snapshot, so unregistering must
    // leave it.
    registry.createKeyAndSetValue(HKEY_CLASSES_ROOT,
                                  QStringLiteral("CLSID\\{11111111-2222-3333-4444-555555555555}"),
                                  RegValue::string(QString(), QStringLiteral("other.Class")));
    const QStringList before = registrySnapshot();
    ASSERT_EQ(regsvr32({QStringLiteral("/s"), SystemLibrary}).exitCode, 0);
    ASSERT_EQ(regsvr32({QStringLiteral("/s"), QStringLiteral("/u"), SystemLibrary}).exitCode, 0);
    EXPECT_EQ(registrySnapshot(), before);
}

TEST_F(ComRuntimeTest, EarlyAndLateBindingGiveTheSameAnswers)
{
    ASSERT_EQ(regsvr32({QStringLiteral("/s"), SystemLibrary}).exitCode, 0);

    // Early binding: the interface methods are called directly, with pointers to arguments and
    // results.
    const ComPtr<_Calculator> early = ComRuntime::createInstance<_Calculator>(CLSID_Calculator);
    ASSERT_TRUE(early);
    int a = 2, b = 3, sum = 0, total = 0;
    throwIfFailed(early->Add(&a, &b, &sum));
    throwIfFailed(early->get_Total(&total));
    QString name = QStringLiteral("ada"), greeting;
    throwIfFailed(early->Greet(&name, &greeting));

    const ComPtr<IDispatch> late = ComRuntime::createObject(QString::fromLatin1(ProgId_Calculator));
    ASSERT_TRUE(late);
    // Late binding through IDispatch must give the same sum, total and greeting as the early
    // calls.
    EXPECT_EQ(callByName(late.get(), QStringLiteral("add"), {2, 3}), QVariant(sum));
    QVariantList none;
    EXPECT_EQ(callDefault(late.get(), none), QVariant(total)); // the default member
    QVariantList args{QStringLiteral("ada")};
    EXPECT_EQ(callByName(late.get(), QStringLiteral("Greet"), args), QVariant(greeting));
    // Greet's name is by reference, so args.first() changes just as name did in the early call.
    EXPECT_EQ(args.first(), QVariant(name)); // the by-reference argument, changed alike

    // The same object is reached both ways; the early slot sees what the late call did.
    const ComPtr<_Calculator> same = late.query<_Calculator>();
    ASSERT_TRUE(same);
    setProperty(late.get(), QStringLiteral("total"), 40);
    throwIfFailed(same->get_Total(&total));
    EXPECT_EQ(total, 40);

    // By class identifier text as well.
    const ComPtr<IDispatch> byClassId = ComRuntime::createObject(CLSID_Calculator.toString());
    EXPECT_EQ(callByName(byClassId.get(), QStringLiteral("ADD"), {20, 22}), QVariant(42));
}

TEST_F(ComRuntimeTest, ErrorsArriveAlikeBothWays)
{
    ASSERT_EQ(regsvr32({QStringLiteral("/s"), SystemLibrary}).exitCode, 0);
    const ComPtr<_Calculator> early = ComRuntime::createInstance<_Calculator>(CLSID_Calculator);
    const ComPtr<IDispatch> late = early.query<IDispatch>();
    // Each number goes both ways and must arrive with the same number, source and description, the
    // source being the ProgID.
    for (int number : {13, 91, 1001}) {
        int argument = number;
        // Overwritten by the caught error; number 0 makes a missing throw fail the comparison.
        ComError earlyError(0, {}, {});
        try {
            throwIfFailed(early->Fail(&argument));
        } catch (const ComError& error) {
            earlyError = error;
        }
        try {
            callByName(late.get(), QStringLiteral("Fail"), {number});
            ADD_FAILURE() << "no error";
        } catch (const ComError& error) {
            EXPECT_EQ(error.number(), number);
            EXPECT_EQ(earlyError.number(), number);
            EXPECT_EQ(error.source(), earlyError.source());
            EXPECT_EQ(error.description(), earlyError.description());
            EXPECT_EQ(error.source(), QString::fromLatin1(ProgId_Calculator));
        }
    }
}

TEST_F(ComRuntimeTest, HostPathRegistersAsTheHostPath)
{
    const QString hostPath = QString::fromStdString(m_built.string());
    // --machine points regsvr32 at this test's machine root, and a host path given in place of a
    // Windows path is registered as given.
    ASSERT_EQ(regsvr32({QStringLiteral("/s"), QStringLiteral("--machine"),
                        QString::fromStdString(m_machine.root().string()), hostPath})
                  .exitCode,
              0);
    EXPECT_EQ(classesDefault(
                  QStringLiteral("CLSID\\%1\\InprocServer32").arg(CLSID_Calculator.toString())),
              hostPath);
    const ComPtr<IDispatch> late = ComRuntime::createObject(QString::fromLatin1(ProgId_Calculator));
    EXPECT_EQ(callByName(late.get(), QStringLiteral("add"), {1, 1}), QVariant(2));
}

TEST_F(ComRuntimeTest, MessagesWithoutSilentOption)
{
    const ProgramResult registered = regsvr32({SystemLibrary});
    EXPECT_EQ(registered.exitCode, 0);
    EXPECT_TRUE(registered.errText().contains(
        QStringLiteral("message: RegSvr32: DllRegisterServer in %1 succeeded.").arg(SystemLibrary)))
        << registered.errText().toStdString();
    const ProgramResult usage = regsvr32({});
    EXPECT_EQ(usage.exitCode, 1);
    EXPECT_TRUE(usage.errText().contains(QStringLiteral("Usage: regsvr32")))
        << usage.errText().toStdString();
}

// Sets an environment variable (unsets it for null) for the programs a test starts.
class EnvironmentVariable
{
public:
    // Saves whether the variable was set and its value, then sets it, or unsets it for a null
    // value.
    EnvironmentVariable(const char* name, const char* value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name))
    {
        value ? qputenv(name, value) : qunsetenv(name);
    }
    // Restores the earlier state: the saved value if it was set, otherwise unset.
    ~EnvironmentVariable() { m_had ? qputenv(m_name, m_saved) : qunsetenv(m_name); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as string literals do.
    const char* m_name;
    bool m_had;
    QByteArray m_saved;
};

// Only a box that a person may see loads the window system (Qt Widgets); the loader
// names each library it starts. With offscreen windows the box still goes to stderr.
TEST_F(ComRuntimeTest, OnlyABoxOnADisplayLoadsTheWindowSystem)
{
    const QString shown =
        QStringLiteral("message: RegSvr32: DllRegisterServer in %1 succeeded.").arg(SystemLibrary);
    const struct
    {
        const char* what;
        QStringList options;
        const char* display;
        bool windowSystem;
    } cases[] = {
        {"silent on a display", {QStringLiteral("/s")}, ":0", false},
        {"boxes without a display", {}, nullptr, false},
        {"boxes on a display", {}, ":0", true},
    };
    // LD_DEBUG=libs makes the dynamic loader write each library it loads to stderr;
    // WAYLAND_DISPLAY is unset so DISPLAY alone marks a display in these cases.
    const EnvironmentVariable loaderTrace("LD_DEBUG", "libs");
    const EnvironmentVariable noWayland("WAYLAND_DISPLAY", nullptr);
    const EnvironmentVariable offscreen("QT_QPA_PLATFORM", "offscreen");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EnvironmentVariable display("DISPLAY", c.display);
        const ProgramResult result = regsvr32(c.options + QStringList{SystemLibrary});
        EXPECT_EQ(result.exitCode, 0);
        // The box shows only without /s, and Qt Widgets loads only when a display is also set.
        EXPECT_EQ(result.errText().contains(QLatin1String("libQt6Widgets")), c.windowSystem);
        EXPECT_EQ(result.errText().contains(shown), c.options.isEmpty());
    }
    EXPECT_EQ(classesDefault(QStringLiteral("CLSID\\") + CLSID_Calculator.toString()),
              QString::fromLatin1(ProgId_Calculator));
}

// The core loads libcurl and GnuTLS only for a transfer or a certificate check: neither
// is named as needed by its file nor loaded by a registration. The controls show that
// the dynamic section and the loader's trace were read at all.
const char* const TransferLibraries[] = {"libcurl", "libgnutls"};

TEST(PlatformCore, NamesNoTransferLibraryAsNeeded)
{
    const QString core =
        QString::fromStdString((TestMachine::binaryDir() / "libzrv_platform.so").string());
    // readelf -d lists the dynamic section, whose NEEDED entries name the libraries the core
    // requires.
    const ProgramResult dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), core});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.errText().toStdString();
    // The control: without any NEEDED entry or libQt6Core, the output was not read as expected and
    // the absence checks would prove nothing.
    ASSERT_TRUE(dynamic.outText().contains(QLatin1String("(NEEDED)")));
    EXPECT_TRUE(dynamic.outText().contains(QLatin1String("[libQt6Core.so")));
    for (const char* library : TransferLibraries)
        EXPECT_FALSE(dynamic.outText().contains(QLatin1String(library))) << library;
}

TEST_F(ComRuntimeTest, RegistrationLoadsNoTransferLibrary)
{
    const EnvironmentVariable loaderTrace("LD_DEBUG", "libs");
    const ProgramResult result = regsvr32({QStringLiteral("/s"), SystemLibrary});
    ASSERT_EQ(result.exitCode, 0);
    // The control: the core itself must appear, which shows the loader's trace was captured.
    ASSERT_TRUE(result.errText().contains(QLatin1String("libzrv_platform.so")));
    for (const char* library : TransferLibraries)
        EXPECT_FALSE(result.errText().contains(QLatin1String(library))) << library;
}

struct BadLibrary
{
    const char* what;
    const char* windowsName; // where it lies in the system folder, empty for none
    const char* content;     // "plain": the built plain library; else the file's text
    QStringList options;
    // Expected exit code: 1 for usage errors, 3 for a file that does not load, 4 for a missing
    // entry point.
    int status;
    const char* message;
};

class RegistrationFailures : public ComRuntimeTest, public testing::WithParamInterface<BadLibrary>
{
};

TEST_P(RegistrationFailures, FailCleanlyAndWriteNothing)
{
    const BadLibrary& c = GetParam();
    const QString path =
        QStringLiteral("C:\\WINDOWS\\system32\\") + QString::fromLatin1(c.windowsName);
    // "plain" copies a built library that loads but lacks the entry points; other non-empty text
    // becomes the file; empty writes nothing, leaving the fixture's component at zrv_test.dll.
    if (QByteArray(c.content) == "plain") {
        fs::copy_file(TestMachine::binaryDir() / "libzrv_test_plain.so",
                      m_machine.machine().mapPath(path));
    } else if (*c.content) {
        QFile file(QString::fromStdString(m_machine.machine().mapPath(path).string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
    }
    // Taken after the file is placed and before the run, so any registry write by the failing run
    // fails the last check.
    const QStringList before = registrySnapshot();
    const ProgramResult result = regsvr32(c.options + QStringList{path});
    EXPECT_EQ(result.exitCode, c.status);
    EXPECT_TRUE(result.errText().contains(QString::fromLatin1(c.message)))
        << result.errText().toStdString();
    EXPECT_EQ(registrySnapshot(), before);
}

// twoPaths passes a second path before the library, and escapingPath climbs above the system
// folder; each must fail as listed without writing to the registry.
INSTANTIATE_TEST_SUITE_P(
    Files, RegistrationFailures,
    testing::Values(
        BadLibrary{"text", "readme.dll", "not a library\n", {}, 3, "failed to load"},
        BadLibrary{"missing", "absent.dll", "", {}, 3, "failed to load"},
        BadLibrary{"plain",
                   "plain.dll",
                   "plain",
                   {},
                   4,
                   "the entry-point DllRegisterServer was not found"},
        BadLibrary{"plainUnregister",
                   "plain.dll",
                   "plain",
                   {QStringLiteral("/u")},
                   4,
                   "the entry-point DllUnregisterServer was not found"},
        BadLibrary{"unknownOption", "zrv_test.dll", "", {QStringLiteral("/x")}, 1, "Usage"},
        BadLibrary{"twoPaths", "zrv_test.dll", "", {QStringLiteral("C:\\other.dll")}, 1, "Usage"},
        BadLibrary{"escapingPath", "..\\..\\..\\..\\etc\\passwd", "", {}, 3, "failed to load"}),
    [](const testing::TestParamInfo<BadLibrary>& info) { return std::string(info.param.what); });

TEST_F(ComRuntimeTest, CreationErrors)
{
    RegistryStore& registry = Machine::current().registry();
    // Writes only the InprocServer32 default under the class, with no ProgID or other keys.
    const auto registerClass = [&](const QString& clsid, const QString& file) {
        registry.createKeyAndSetValue(HKEY_CLASSES_ROOT,
                                      QStringLiteral("CLSID\\%1\\InprocServer32").arg(clsid),
                                      RegValue::string(QString(), file));
    };
    const QString missingFile = QStringLiteral("{10000000-0000-0000-0000-000000000001}");
    const QString plainFile = QStringLiteral("{10000000-0000-0000-0000-000000000002}");
    const QString unknownClass = QStringLiteral("{10000000-0000-0000-0000-000000000003}");
    registerClass(missingFile, QStringLiteral("C:\\WINDOWS\\system32\\absent.dll"));
    registerClass(plainFile, QString::fromStdString(
                                 (TestMachine::binaryDir() / "libzrv_test_plain.so").string()));
    registerClass(unknownClass, SystemLibrary);

    struct Case
    {
        QString classText;
        HRESULT number;
    };
    // An unknown ProgID, malformed text and empty text give CO_E_CLASSSTRING; the calculator is
    // not registered in this test; the last three classes fail at loading the file, finding its
    // entry point, and asking the component for a class it lacks.
    const Case cases[] = {
        {QStringLiteral("zrv_test.Nothing"), CO_E_CLASSSTRING},
        {QStringLiteral("{not-a-class}"), CO_E_CLASSSTRING},
        {QString(), CO_E_CLASSSTRING},
        {CLSID_Calculator.toString(), REGDB_E_CLASSNOTREG}, // not registered yet
        {missingFile, HRESULT_MOD_NOT_FOUND},
        {plainFile, HRESULT_PROC_NOT_FOUND},
        {unknownClass, CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(creationError(c.classText), c.number) << c.classText.toStdString();
}

} // namespace
