/*
 * Installs the language engine on a test machine and drives it as a COM client. Each operation
 * runs two ways: late-bound, by name through IDispatch in callLate, and early-bound, through the
 * _LanguageEngine slot that callEarly finds in earlyCalls. Both paths fill an Outcome, so the two
 * can be compared field by field. SetUp writes the dictionary to C:\dict before each test, and
 * each test installs and registers the library before creating an engine. Further tests check that
 * unregistering restores the class keys exactly and that the library embeds its dictionary
 * resource unchanged.
 */
#include "InstalledEngine.h"
#include "LanguageEngineInterface.h"
#include "com/Automation.h"
#include "com/ComRuntime.h"
#include "com/ErrorInfo.h"
#include "com/QObjectDispatch.h"
#include "com/Variant.h"
#include "registry/RegFile.h"
#include "registry/RegistryStore.h"
#include "support/TestApplication.h"
#include "ui/MessageBox.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <map>
#include <span>

using namespace zrv;

namespace {

// XML parsing leaves lblWelcome as "a&lt;br&gt;b", which translateForm puts on the label as
// "a\r\nb". The text of bad is what getWord rejects with error 13.
const char Dictionary[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<Dictionnary><setting><languages><french/><english/></languages></setting>"
    "<outlookIntegration><appname>Zorva Caf\xe9</appname>"
    "<lblWelcome>a&amp;lt;br&amp;gt;b</lblWelcome><bad>&amp;#abc;</bad>"
    "<btonNext>Suivant</btonNext></outlookIntegration></Dictionnary>";

// What one call gave: its result, its arguments afterwards, and its error number.
struct Outcome
{
    QVariant result;
    QVariantList arguments;
    std::int32_t error = 0;

    // The defaulted equality also compares the arguments, so a binding that returns the same value
    // but rewrites an argument differently still fails.
    bool operator==(const Outcome&) const = default;
};

// The arguments are taken by value and stored after the call, so in/out changes made through
// callByName are recorded. A call that throws keeps only its error number and leaves the result
// invalid.
Outcome callLate(IDispatch* engine, const QString& name, QVariantList arguments)
{
    Outcome outcome;
    try {
        outcome.result = callByName(engine, name, arguments);
    } catch (const ComError& error) {
        outcome.error = error.number();
    }
    outcome.arguments = arguments;
    return outcome;
}

// The slots of the interface header, reached by the operation's name.
using EarlyCall = std::function<HRESULT(_LanguageEngine&, QVariantList&, QVariant&)>;

// Reads only args[0], so the list must not be empty. The slot may rewrite the string, and the
// result is written back into args[0] to mirror what the late-bound call leaves in its argument
// list.
template <class Result> EarlyCall withString(HRESULT (_LanguageEngine::*slot)(QString*, Result*))
{
    return [slot](_LanguageEngine& e, QVariantList& args, QVariant& result) {
        QString argument = args[0].toString();
        Result value{};
        const HRESULT hr = (e.*slot)(&argument, &value);
        args[0] = argument;
        result = QVariant::fromValue(value);
        return hr;
    };
}

template <class Result> EarlyCall withoutArgument(HRESULT (_LanguageEngine::*slot)(Result*))
{
    return [slot](_LanguageEngine& e, QVariantList&, QVariant& result) {
        Result value{};
        const HRESULT hr = (e.*slot)(&value);
        result = QVariant::fromValue(value);
        return hr;
    };
}

// Has no result to store, so the result stays the invalid QVariant that callEarly starts with.
EarlyCall stringOnly(HRESULT (_LanguageEngine::*slot)(QString*))
{
    return [slot](_LanguageEngine& e, QVariantList& args, QVariant&) {
        QString argument = args[0].toString();
        const HRESULT hr = (e.*slot)(&argument);
        args[0] = argument;
        return hr;
    };
}

// The map is built once, on first use. Its keys must match the dispatch names exactly, case
// included, because callEarly looks them up with at() and the same strings go to callByName.
const std::map<QString, EarlyCall>& earlyCalls()
{
    static const std::map<QString, EarlyCall> calls{
        {QStringLiteral("initLanguageFromHD"), stringOnly(&_LanguageEngine::initLanguageFromHD)},
        {QStringLiteral("translateForm"),
         [](_LanguageEngine& e, QVariantList& args, QVariant&) {
             // The slot receives the address of the form's dispatch pointer and produces no
             // result.
             IDispatch* form = toDispatch(args[0]).get();
             return e.translateForm(&form);
         }},
        {QStringLiteral("initLanguageFromHTTP"),
         stringOnly(&_LanguageEngine::initLanguageFromHTTP)},
        {QStringLiteral("saveLanguage"), withoutArgument(&_LanguageEngine::saveLanguage)},
        {QStringLiteral("getLocalDefaultLanguage"),
         withoutArgument(&_LanguageEngine::getLocalDefaultLanguage)},
        {QStringLiteral("getCurrentLanguage"),
         withoutArgument(&_LanguageEngine::getCurrentLanguage)},
        {QStringLiteral("getLanguageFileFromHTTP"),
         withString(&_LanguageEngine::getLanguageFileFromHTTP)},
        {QStringLiteral("SetLanguage"), withString(&_LanguageEngine::SetLanguage)},
        {QStringLiteral("getWord"), withString(&_LanguageEngine::getWord)},
        {QStringLiteral("getlstLanguages"), withoutArgument(&_LanguageEngine::getlstLanguages)},
        {QStringLiteral("getLanguageById"), withString(&_LanguageEngine::getLanguageById)},
    };
    return calls;
}

// Throws std::out_of_range for a name missing from earlyCalls. A failing HRESULT becomes the same
// number that a ComError carries on the late path. The result is cleared because a late call that
// throws leaves none.
Outcome callEarly(_LanguageEngine& engine, const QString& name, QVariantList arguments)
{
    Outcome outcome;
    const HRESULT hr = earlyCalls().at(name)(engine, arguments, outcome.result);
    if (FAILED(hr)) {
        outcome.error = errorFromHresult(hr).number();
        outcome.result = QVariant();
    } else if (outcome.result.metaType() == QMetaType::fromType<QVariant>()) {
        outcome.result = outcome.result.value<QVariant>();
    }
    outcome.arguments = arguments;
    return outcome;
}

class EngineClientTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { test::application(); }

    void SetUp() override
    {
        Machine& machine = m_machine.machine();
        const std::filesystem::path folder = machine.mapPath(QStringLiteral("C:\\")) / "dict";
        std::filesystem::create_directories(folder);
        QFile file(QString::fromStdString((folder / "outlookIntegration.xml").string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Dictionary);
    }

    test::TestMachine m_machine;
    MessageBoxRecorder m_messages;
};

QByteArray exportedClasses()
{
    // Exports the whole subtree as bytes, so any key or value that registration leaves behind
    // changes the result.
    KeyPath classes;
    KeyPath::parse(QStringLiteral("HKLM\\SOFTWARE\\Classes"), classes);
    return RegFile::exportKey(Machine::current().registry(), classes);
}

} // namespace

TEST_F(EngineClientTest, RegisteringAndUnregisteringLeavesTheRegistryAsItWas)
{
    const QByteArray before = exportedClasses();
    test::installEngine(m_machine.machine());

    RegValue library;
    // The empty value name reads the key's default value, which must be the path the library was
    // copied to.
    EXPECT_EQ(Machine::current().registry().queryValue(
                  HKEY_CLASSES_ROOT,
                  QStringLiteral("CLSID\\{FC454515-563B-4720-8078-450BD984411C}\\InprocServer32"),
                  QString(), library),
              ERROR_SUCCESS);
    EXPECT_EQ(library.text(), test::systemLibraryPath(m_machine.machine()));
    EXPECT_EQ(ComRuntime::classIdFromText(QStringLiteral("zrv_language.LanguageEngine")),
              LanguageEngineClass::CLSID);

    EXPECT_EQ(test::runBuilt("regsvr32", {QStringLiteral("/s"), QStringLiteral("/u"),
                                          test::systemLibraryPath(m_machine.machine())})
                  .exitCode,
              0);
    EXPECT_EQ(exportedClasses(), before);
}

TEST_F(EngineClientTest, EarlyAndLateBoundCallsAnswerAlike)
{
    test::installEngine(m_machine.machine());
    // There is one instance per binding, and each gets the same sequence of calls. State such as
    // the loaded dictionary and the current language therefore develops in step on both.
    const ComPtr<_LanguageEngine> early =
        ComRuntime::createInstance<_LanguageEngine>(LanguageEngineClass::CLSID);
    const ComPtr<IDispatch> late =
        ComRuntime::createObject(QString::fromLatin1(LanguageEngineClass::ProgId));
    ASSERT_TRUE(early);
    ASSERT_TRUE(late);

    QWidget earlyForm;
    QWidget lateForm;
    // The child object names match element names in the dictionary, and that is how translateForm
    // finds each widget's text.
    for (QWidget* form : {&earlyForm, &lateForm}) {
        (new QLabel(QStringLiteral("design"), form))->setObjectName(QStringLiteral("lblWelcome"));
        (new QPushButton(QStringLiteral("design"), form))
            ->setObjectName(QStringLiteral("btonNext"));
    }

    struct Call
    {
        const char* name;
        QVariantList arguments;
    };
    QObject notAForm;
    const QVariantList noArguments;
    const Call beforeLoading[] = {
        {"getWord", {QStringLiteral("appname")}},
        {"getlstLanguages", noArguments},
        {"SetLanguage", {QStringLiteral("French")}},
        {"getCurrentLanguage", noArguments},
        {"saveLanguage", noArguments},
        {"translateForm", {QObjectDispatch::toVariant(&notAForm)}},
    };
    // initLanguageFromHD runs first, so every later call sees the loaded dictionary.
    // getLanguageFileFromHTTP targets port 1 on loopback and is only required to fail.
    const Call afterLoading[] = {
        {"initLanguageFromHD", {QStringLiteral("C:\\dict\\")}},
        {"getWord", {QStringLiteral("APPNAME")}},
        {"getWord", {QStringLiteral("lblWelcome")}},
        {"getWord", {QStringLiteral("missing")}},
        {"getWord", {QStringLiteral("bad")}},
        {"getlstLanguages", noArguments},
        {"SetLanguage", {QStringLiteral("French")}},
        {"SetLanguage", {QStringLiteral("german")}},
        {"getCurrentLanguage", noArguments},
        {"getLanguageById", {QStringLiteral("  40c ")}},
        {"getLanguageById", {QStringLiteral("042b")}},
        {"getLocalDefaultLanguage", noArguments},
        {"getLanguageFileFromHTTP", {QStringLiteral("http://127.0.0.1:1/")}},
        {"saveLanguage", noArguments},
    };
    const auto compare = [&](std::span<const Call> calls) {
        // Outcomes are keyed by name plus the first argument's text, for example "getWordAPPNAME",
        // or just "getlstLanguages" when there is no argument.
        std::map<QString, Outcome> seen;
        for (const Call& call : calls) {
            const QString name = QString::fromLatin1(call.name);
            const Outcome byName = callLate(late.get(), name, call.arguments);
            const Outcome bySlot = callEarly(*early, name, call.arguments);
            EXPECT_EQ(bySlot, byName)
                << call.name << " " << call.arguments.value(0).toString().toStdString();
            seen[name + call.arguments.value(0).toString()] = byName;
        }
        return seen;
    };
    std::map<QString, Outcome> before = compare(beforeLoading);
    std::map<QString, Outcome> after = compare(afterLoading);

    // Both forms are translated late-bound, after the sequences above have loaded the dictionary
    // into each engine.
    for (auto [form, engine] : {std::pair<QWidget*, IDispatch*>{&earlyForm, early.get()},
                                std::pair<QWidget*, IDispatch*>{&lateForm, late.get()}}) {
        callByName(engine, QStringLiteral("translateForm"),
                   QVariantList{QObjectDispatch::toVariant(form)});
        EXPECT_EQ(form->findChild<QLabel*>()->text(), QStringLiteral("a\r\nb"));
        EXPECT_EQ(form->findChild<QPushButton*>()->text(), QStringLiteral("Suivant"));
    }

    // Both bindings must be right, not merely alike.
    EXPECT_EQ(before[QStringLiteral("getWordappname")].error, 91);
    EXPECT_TRUE(isNothing(before[QStringLiteral("getlstLanguages")].result));
    EXPECT_EQ(before[QStringLiteral("SetLanguageFrench")].arguments,
              QVariantList{QStringLiteral("english")});
    EXPECT_EQ(before[QStringLiteral("translateForm")].error, 13);
    // Key lookup ignores case, and the list keeps the dictionary's order. After
    // SetLanguage("French"), a "german" that comes back as "english" leaves getCurrentLanguage
    // reporting FRENCH.
    EXPECT_EQ(after[QStringLiteral("getWordAPPNAME")].result,
              QVariant(QStringLiteral("Zorva Café")));
    EXPECT_EQ(after[QStringLiteral("getWordbad")].error, 13);
    EXPECT_EQ(after[QStringLiteral("getlstLanguages")].result,
              QVariant(QStringList({QStringLiteral("french"), QStringLiteral("english")})));
    EXPECT_EQ(after[QStringLiteral("SetLanguagegerman")].arguments,
              QVariantList{QStringLiteral("english")});
    EXPECT_EQ(after[QStringLiteral("getCurrentLanguage")].result,
              QVariant(QStringLiteral("FRENCH")));
    EXPECT_EQ(after[QStringLiteral("getLanguageById  40c ")].arguments,
              QVariantList{QStringLiteral("040c")});
    EXPECT_NE(after[QStringLiteral("getLanguageFileFromHTTPhttp://127.0.0.1:1/")].error, 0);
    // A successful saveLanguage leaves an invalid result, no arguments and error 0.
    EXPECT_EQ(after[QStringLiteral("saveLanguage")], Outcome{});
}

TEST_F(EngineClientTest, LibraryCarriesItsCustomResourceUnchanged)
{
    test::installEngine(m_machine.machine());
    // Creating the object loads the engine library into this process. After that, resource 101 of
    // type CUSTOM must be readable and must equal the source Dictionnary.xml byte for byte.
    ComRuntime::createObject(QString::fromLatin1(LanguageEngineClass::ProgId));
    QFile carried(QStringLiteral(":/CUSTOM/101"));
    ASSERT_TRUE(carried.open(QIODevice::ReadOnly));
    QFile source(QString::fromStdString(
        (test::TestMachine::sourceDir() / "language" / "resources" / "Dictionnary.xml").string()));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(carried.readAll(), source.readAll());
}
