/*
 * Tests DispatchImpl through Sample, whose static table maps case-insensitive names and ids to
 * bodies with the kinds they answer and a required argument count. GetIDsOfNames resolves names to
 * ids. Invoke takes arguments in the platform's reversed order, checks kind and count, converts
 * values as the automation language does, and turns a thrown ComError into DISP_E_EXCEPTION with
 * filled exception information. Other tests cover callByName, callDefault, setProperty,
 * guardedCall with takeErrorInfo, reference counting through the alive counter, and
 * coerceVariant's conversion rules.
 */
#include "com/Automation.h"
#include "com/DispatchImpl.h"
#include "com/ErrorInfo.h"
#include "com/Variant.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace zrv;

namespace {

// Member ids for the table below; Value uses DISPID_VALUE, the default member, instead of one of
// these.
constexpr DISPID EchoId = 1, SubtractId = 2, SwapId = 3, TwiceId = 4, RaiseId = 5, CountId = 6;

class Sample final : public DispatchImpl<Sample>
{
public:
    // Counts live Sample objects, so the last-release test can see when one is deleted.
    static inline int alive = 0;
    Sample() { ++alive; }
    ~Sample() override { --alive; }

    // Each entry gives name, id, kinds answered, required argument count and body; Value appears
    // twice, once to read and once to write, both under DISPID_VALUE.
    static const DispatchTable& dispatchTable()
    {
        static const DispatchTableOf<Sample> table{
            {QStringLiteral("Value"), DISPID_VALUE, PropertyGet, 0,
             [](Sample& self, DispatchArguments&) { return self.m_value; }},
            {QStringLiteral("Value"), DISPID_VALUE, PropertyPut, 1,
             [](Sample& self, DispatchArguments& args) {
                 // Index 0 is the first argument in the caller's order, which for a put is the
                 // assigned value.
                 self.m_value = args.at(0);
                 return QVariant();
             }},
            {QStringLiteral("Echo"), EchoId, Method, 1,
             [](Sample&, DispatchArguments& args) { return args.at(0); }},
            {QStringLiteral("Subtract"), SubtractId, Method, 2,
             [](Sample&, DispatchArguments& args) {
                 // value<int> converts as the language does, so Subtract(10, 3) gives 7, while
                 // text that is no number ends the call with DISP_E_TYPEMISMATCH naming that
                 // argument.
                 return QVariant(args.value<int>(0) - args.value<int>(1));
             }},
            {QStringLiteral("Swap"), SwapId, Method, 2,
             [](Sample&, DispatchArguments& args) {
                 const QVariant first = args.at(0);
                 // writeBack changes the caller's argument in place; the first is saved before
                 // being overwritten, so the two really swap.
                 args.writeBack(0, args.at(1));
                 args.writeBack(1, first);
                 return QVariant();
             }},
            {QStringLiteral("Twice"), TwiceId, Method, 1,
             [](Sample&, DispatchArguments& args) { return QVariant(2 * args.value<int>(0)); }},
            {QStringLiteral("Raise"), RaiseId, Method, 0,
             [](Sample&, DispatchArguments&) -> QVariant {
                 // Number, source and description reach the caller through EXCEPINFO, or as a
                 // ComError from callByName, as the tests below check.
                 throw ComError(5, QStringLiteral("zrv_test.Sample"),
                                QStringLiteral("Invalid procedure call"));
             }},
            {QStringLiteral("Count"), CountId, Method | PropertyGet, 0,
             [](Sample&, DispatchArguments&) { return QVariant(3); }},
        };
        return table;
    }

private:
    // Value's starting content, which the default-member tests read back.
    QVariant m_value = QStringLiteral("initial");
};

TEST(DispatchImpl, NamesAreFoundWithoutRegardToCase)
{
    const ComPtr<Sample> sample = Sample::create();
    struct Case
    {
        const char* name;
        HRESULT status;
        DISPID id;
    };
    const Case cases[] = {
        {"Echo", S_OK, EchoId},
        {"ECHO", S_OK, EchoId},
        {"subTRACT", S_OK, SubtractId},
        {"value", S_OK, DISPID_VALUE},
        {"Echoes", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
        {"", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // Prefilled with a value no case expects, so a lookup that leaves id unwritten fails the
        // check.
        DISPID id = 12345;
        EXPECT_EQ(sample->GetIDsOfNames(IDispatch::IID, &name, 1, 0, &id), c.status) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
    // Arguments have no names: the member's id comes back, the argument's is unknown.
    const QString names[] = {QStringLiteral("Echo"), QStringLiteral("text")};
    DISPID ids[2] = {0, 0};
    EXPECT_EQ(sample->GetIDsOfNames(IDispatch::IID, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], EchoId);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}

struct InvokeCase
{
    const char* what;
    DISPID member;
    std::uint16_t flags;
    QVariantList args; // caller's order
    HRESULT status;
    QVariant result;
    // 0xFFFFFFFF stays when no argument is to blame.
    std::uint32_t argErr = 0xFFFFFFFF;
};

class DispatchInvoke : public testing::TestWithParam<InvokeCase>
{
};

TEST_P(DispatchInvoke, AnswersAsThePlatformDoes)
{
    const InvokeCase& c = GetParam();
    const ComPtr<Sample> sample = Sample::create();
    // DISPPARAMS holds arguments last-first, so the caller's list is reversed: Subtract(10, 3) is
    // passed as [3, 10].
    QVariantList reversed(c.args.rbegin(), c.args.rend());
    // Fields are argument array, named-argument ids, argument count and named count; here no
    // arguments are named.
    DISPPARAMS params{reversed.data(), nullptr, static_cast<std::uint32_t>(reversed.size()), 0};
    QVariant result;
    EXCEPINFO exception;
    std::uint32_t argErr = 0xFFFFFFFF;
    EXPECT_EQ(
        sample->Invoke(c.member, IDispatch::IID, 0, c.flags, &params, &result, &exception, &argErr),
        c.status);
    // Failing cases expect an empty result, so Invoke must leave result untouched on failure.
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(argErr, c.argErr);
}

// Twice shows the conversions: 2.5 rounds to even, 2, giving 4; True is -1, giving -2; 3e10 does
// not fit an int, so argErr is 0, the only argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchInvoke,
    testing::Values(
        InvokeCase{
            "method", EchoId, DISPATCH_METHOD, {QStringLiteral("x")}, S_OK, QStringLiteral("x")},
        InvokeCase{
            "arguments in the caller's order", SubtractId, DISPATCH_METHOD, {10, 3}, S_OK, 7},
        InvokeCase{"default member by id 0",
                   DISPID_VALUE,
                   DISPATCH_PROPERTYGET,
                   {},
                   S_OK,
                   QStringLiteral("initial")},
        InvokeCase{"method as an expression",
                   CountId,
                   DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                   {},
                   S_OK,
                   3},
        InvokeCase{"function read as property", CountId, DISPATCH_PROPERTYGET, {}, S_OK, 3},
        InvokeCase{"method read as property",
                   EchoId,
                   DISPATCH_PROPERTYGET,
                   {1},
                   DISP_E_MEMBERNOTFOUND,
                   {}},
        InvokeCase{"property called as method",
                   DISPID_VALUE,
                   DISPATCH_METHOD,
                   {},
                   DISP_E_MEMBERNOTFOUND,
                   {}},
        InvokeCase{"unknown id", 999, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, {}},
        InvokeCase{"too few arguments", EchoId, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT, {}},
        InvokeCase{
            "too many arguments", SubtractId, DISPATCH_METHOD, {1, 2, 3}, DISP_E_BADPARAMCOUNT, {}},
        InvokeCase{"numeric text", TwiceId, DISPATCH_METHOD, {QStringLiteral(" 21 ")}, S_OK, 42},
        InvokeCase{"empty is zero", TwiceId, DISPATCH_METHOD, {QVariant()}, S_OK, 0},
        InvokeCase{"half rounds to even", TwiceId, DISPATCH_METHOD, {2.5}, S_OK, 4},
        InvokeCase{"True is -1", TwiceId, DISPATCH_METHOD, {true}, S_OK, -2},
        // argErr counts in the platform's reversed order: the first of two is index 1.
        InvokeCase{"text that is no number",
                   SubtractId,
                   DISPATCH_METHOD,
                   {QStringLiteral("abc"), 1},
                   DISP_E_TYPEMISMATCH,
                   {},
                   1},
        InvokeCase{"object for a number",
                   SubtractId,
                   DISPATCH_METHOD,
                   {1, fromDispatch(nullptr)},
                   DISP_E_TYPEMISMATCH,
                   {},
                   0},
        InvokeCase{"out of range", TwiceId, DISPATCH_METHOD, {3e10}, DISP_E_OVERFLOW, {}, 0},
        InvokeCase{"raised error", RaiseId, DISPATCH_METHOD, {}, DISP_E_EXCEPTION, {}}),
    [](const testing::TestParamInfo<InvokeCase>& info) {
        // Replaces each character that is not a letter or digit with an underscore, so "too few
        // arguments" becomes too_few_arguments.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(DispatchImpl, RaisedErrorFillsTheExceptionInformation)
{
    const ComPtr<Sample> sample = Sample::create();
    DISPPARAMS params;
    EXCEPINFO exception;
    // With no result or argErr pointer passed, only the exception record receives the error.
    EXPECT_EQ(sample->Invoke(RaiseId, IDispatch::IID, 0, DISPATCH_METHOD, &params, nullptr,
                             &exception, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(exception.number, 5);
    EXPECT_EQ(exception.source, QStringLiteral("zrv_test.Sample"));
    EXPECT_EQ(exception.description, QStringLiteral("Invalid procedure call"));
}

TEST(DispatchImpl, PropertyPutTakesItsValueAsTheNamedArgument)
{
    const ComPtr<Sample> sample = Sample::create();
    QVariant value = 17;
    // A property put must name its single argument DISPID_PROPERTYPUT, which marks it as the
    // assigned value.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value, &named, 1, 1};
    EXPECT_EQ(sample->Invoke(DISPID_VALUE, IDispatch::IID, 0, DISPATCH_PROPERTYPUT, &put, nullptr,
                             nullptr, nullptr),
              S_OK);
    // Read back through the lowercase name, which also checks case-insensitive lookup.
    EXPECT_EQ(getProperty(sample.get(), QStringLiteral("value")), QVariant(17));

    // Any other named argument is refused.
    DISPID other = 7;
    // One argument named with id 7, which Echo does not accept.
    DISPPARAMS named7{&value, &other, 1, 1};
    EXPECT_EQ(sample->Invoke(EchoId, IDispatch::IID, 0, DISPATCH_METHOD, &named7, nullptr, nullptr,
                             nullptr),
              DISP_E_NONAMEDARGS);
}

TEST(Automation, ByReferenceArgumentsComeBackInTheList)
{
    const ComPtr<Sample> sample = Sample::create();
    QVariantList args{QStringLiteral("left"), 2};
    // The non-const list is the by-reference form: the values Swap writes back are copied into
    // args.
    callByName(sample.get(), QStringLiteral("swap"), args);
    EXPECT_EQ(args, (QVariantList{2, QStringLiteral("left")}));
    // The by-value form leaves the caller's list alone.
    const QVariantList kept{1, 2};
    callByName(sample.get(), QStringLiteral("swap"), kept);
    EXPECT_EQ(kept, (QVariantList{1, 2}));
}

TEST(Automation, DefaultMemberReadAndWrittenByName)
{
    const ComPtr<Sample> sample = Sample::create();
    QVariantList none;
    // With no arguments, callDefault reads the default member, Value.
    EXPECT_EQ(callDefault(sample.get(), none), QVariant(QStringLiteral("initial")));
    setProperty(sample.get(), QStringLiteral("Value"), QStringLiteral("changed"));
    EXPECT_EQ(callDefault(sample.get(), none), QVariant(QStringLiteral("changed")));
}

TEST(Automation, FailuresBecomeTheLanguagesErrors)
{
    const ComPtr<Sample> sample = Sample::create();
    struct Case
    {
        IDispatch* object;
        const char* name;
        QVariantList args;
        std::int32_t number;
        const char* description;
    };
    // Missing is unknown, Echo without its argument has the wrong count, "x" and 1e12 fail Twice's
    // conversion, Raise's own error passes through unchanged, and a null object fails before any
    // call.
    const Case cases[] = {
        {sample.get(), "Missing", {}, 438, "Object doesn't support this property or method"},
        {sample.get(), "Echo", {}, 450, "Wrong number of arguments or invalid property assignment"},
        {sample.get(), "Twice", {QStringLiteral("x")}, 13, "Type mismatch"},
        {sample.get(), "Twice", {1e12}, 6, "Overflow"},
        {sample.get(), "Raise", {}, 5, "Invalid procedure call"},
        {nullptr, "Echo", {1}, 91, "Object variable or With block variable not set"},
    };
    for (const Case& c : cases) {
        try {
            callByName(c.object, QString::fromLatin1(c.name), c.args);
            // Reached only if callByName returned normally, which no case here may do.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ComError& error) {
            EXPECT_EQ(error.number(), c.number) << c.name;
            EXPECT_EQ(error.description(), QString::fromLatin1(c.description)) << c.name;
        }
    }
}

TEST(DispatchImpl, EarlyBoundBodyReportsThroughStatusAndErrorInfo)
{
    // guardedCall runs a body and turns what it throws into a status: a ComError into a status
    // carrying its number, any other exception into E_FAIL, and no exception into S_OK.
    const HRESULT hr = guardedCall(
        [] { throw ComError(13, QStringLiteral("zrv_test"), QStringLiteral("Type mismatch")); });
    EXPECT_EQ(hr, hresult(0x800A000Du));
    try {
        // throwIfFailed rebuilds the ComError from the status and saved error information, so
        // number and source survive the round trip.
        throwIfFailed(hr);
        FAIL() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.number(), 13);
        EXPECT_EQ(error.source(), QStringLiteral("zrv_test"));
    }
    EXPECT_EQ(guardedCall([] { throw std::runtime_error("disk full"); }), E_FAIL);
    // The text of a non-ComError exception becomes the description of the saved error information.
    EXPECT_EQ(takeErrorInfo()->description, QStringLiteral("disk full"));
    EXPECT_EQ(guardedCall([] {}), S_OK);
    // A successful call leaves no error information to take.
    EXPECT_FALSE(takeErrorInfo());
}

TEST(DispatchImpl, LastReleaseDeletesTheObject)
{
    {
        ComPtr<Sample> sample = Sample::create();
        // query adds a second reference through IDispatch; IClassFactory, which Sample does not
        // implement, yields null.
        ComPtr<IDispatch> dispatch = sample.query<IDispatch>();
        ASSERT_TRUE(dispatch);
        EXPECT_FALSE(sample.query<IClassFactory>());
        // Dropping the first pointer leaves the IDispatch reference, so the object is still alive.
        sample.reset();
        EXPECT_EQ(Sample::alive, 1);
    }
    // Leaving the scope releases the last reference, which deletes the object.
    EXPECT_EQ(Sample::alive, 0);
}

struct CoercionCase
{
    QVariant value;
    QMetaType target;
    HRESULT status;
    QVariant expected;
};

TEST(Variant, ConvertsAsTheAutomationLanguage)
{
    const ComPtr<Sample> sample = Sample::create();
    const QVariant object = fromDispatch(sample.get());
    const QMetaType Int = QMetaType::fromType<int>(), Short = QMetaType::fromType<short>(),
                    Bool = QMetaType::fromType<bool>(), Text = QMetaType::fromType<QString>(),
                    Double = QMetaType::fromType<double>(),
                    Object = QMetaType::fromType<DispatchRef>(),
                    Any = QMetaType::fromType<QVariant>();
    // Empty becomes zero or empty text, text is trimmed and may use exponent form, doubles round
    // half to even (3.5 to 4, -2.5 to -2), True is -1, 40000 overflows a short and 2147483648.0 is
    // one past the int range.
    const CoercionCase cases[] = {
        {QVariant(), Int, S_OK, 0},
        {QVariant(), Text, S_OK, QString()},
        {QStringLiteral("12"), Int, S_OK, 12},
        {QStringLiteral(" -7 "), Short, S_OK, QVariant::fromValue<short>(-7)},
        {QStringLiteral("1.5e2"), Int, S_OK, 150},
        {QString(), Int, DISP_E_TYPEMISMATCH, {}},
        {QStringLiteral("12abc"), Int, DISP_E_TYPEMISMATCH, {}},
        {3.5, Int, S_OK, 4},
        {-2.5, Int, S_OK, -2},
        {40000, Short, DISP_E_OVERFLOW, {}},
        {2147483648.0, Int, DISP_E_OVERFLOW, {}},
        {true, Int, S_OK, -1},
        {QStringLiteral("TRUE"), Bool, S_OK, true},
        {QStringLiteral("false"), Bool, S_OK, false},
        {QStringLiteral("0"), Bool, S_OK, false},
        {QStringLiteral("yes"), Bool, DISP_E_TYPEMISMATCH, {}},
        {1.5, Text, S_OK, QStringLiteral("1.5")},
        {true, Text, S_OK, QStringLiteral("True")},
        {7, Double, S_OK, 7.0},
        {object, Text, DISP_E_TYPEMISMATCH, {}},
        {QStringLiteral("x"), Object, DISP_E_TYPEMISMATCH, {}},
        {object, Object, S_OK, object},
        {object, Any, S_OK, object},
    };
    for (const CoercionCase& c : cases) {
        QVariant out;
        EXPECT_EQ(coerceVariant(c.value, c.target, out), c.status)
            << c.value.toString().toStdString() << " to " << c.target.name();
        if (c.status == S_OK) {
            EXPECT_EQ(out, c.expected)
                << c.value.toString().toStdString() << " to " << c.target.name();
        }
    }
}

TEST(Variant, ObjectReferencesAndNothing)
{
    const ComPtr<Sample> sample = Sample::create();
    const QVariant object = fromDispatch(sample.get());
    EXPECT_TRUE(isObject(object));
    EXPECT_FALSE(isNothing(object));
    // The pointer given back is the Sample's own IDispatch, not a copy of the object.
    EXPECT_EQ(toDispatch(object).get(), static_cast<IDispatch*>(sample.get()));
    // A null dispatch pointer wraps as Nothing, which differs from Empty, the default QVariant.
    EXPECT_TRUE(isNothing(fromDispatch(nullptr)));
    EXPECT_FALSE(isObject(QStringLiteral("x")));
    EXPECT_FALSE(toDispatch(QStringLiteral("x")));
    EXPECT_TRUE(isEmpty(QVariant()));
}

} // namespace
