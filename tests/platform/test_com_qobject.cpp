/*
 * Tests QObjectDispatch, which exposes a QObject through IDispatch. The fixture wraps a BigGauge
 * holding a caption label, a frame with an inner label, and a button. Calls through the wrapper
 * reach the object's Qt properties, invokables and slots by case-insensitive name, convert
 * arguments as the language does, and return QObject pointers as further wrappers. Other tests
 * cover the interfaces answered according to ComInterface class info, a deleted object, and calls
 * from another thread, which run on the object's thread or are refused.
 */
#include "com/Automation.h"
#include "com/QObjectDispatch.h"
#include "support/OtherThread.h"
#include "support/TestApplication.h"
#include "ui/ApplicationThread.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

using namespace zrv;

namespace {

// The same identifiers as the ComInterface class info below, so the wrapper can be asked for them
// by value.
constexpr Guid GaugeIid = Guid::literal("{3595AEE3-C0F5-4714-B46C-31076632849C}");
constexpr Guid BigGaugeIid = Guid::literal("{71FC7AC1-F4B0-4071-955F-9B8941BAEE91}");

// Offers a writable and a read-only property, invokables including an overload on argument count,
// a slot and a signal, so each kind can be reached or refused by name.
class Gauge : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ComInterface", "{3595AEE3-C0F5-4714-B46C-31076632849C}")
    Q_PROPERTY(int level READ level WRITE setLevel)
    Q_PROPERTY(QString unit READ unit)

public:
    using QWidget::QWidget;

    int level() const { return m_level; }
    void setLevel(int level) { m_level = level; }
    QString unit() const { return QStringLiteral("%"); }

    Q_INVOKABLE QString describe(const QString& prefix, int times) const
    {
        // With level 5 and times 2, describe("n=", 2) gives "n=10".
        return prefix + QString::number(m_level * times);
    }
    Q_INVOKABLE int step() { return ++m_level; }
    // The overload chosen when one argument is given.
    Q_INVOKABLE int step(int by) { return m_level += by; }
    Q_INVOKABLE QLabel* caption() const { return m_caption; }
    Q_INVOKABLE QString textOf(QLabel* label) const
    {
        // A null label, passed as Nothing, gives "none".
        return label ? label->text() : QStringLiteral("none");
    }
    Q_INVOKABLE QVariant echo(const QVariant& value) const { return value; }
    // Tells whether the call runs on the thread that owns the widget.
    Q_INVOKABLE bool onItsThread() const { return QThread::currentThread() == thread(); }

public slots:
    void reset() { m_level = 0; }

signals:
    void changed();

public:
    // Set by the fixture to the caption label; public so the fixture can set it.
    QLabel* m_caption = nullptr;

private:
    // Starts at 5, the value the first property read expects.
    int m_level = 5;
};

// Declares its own ComInterface on top of Gauge's, so the wrapper can be asked for both
// identifiers.
class BigGauge : public Gauge
{
    Q_OBJECT
    Q_CLASSINFO("ComInterface", "{71FC7AC1-F4B0-4071-955F-9B8941BAEE91}")

public:
    using Gauge::Gauge;
};

class QObjectDispatchTest : public testing::Test
{
protected:
    // Qt needs its application object before any widget is built in the fixture.
    static void SetUpTestSuite() { test::application(); }

    QObjectDispatchTest()
    {
        m_gauge.setObjectName(QStringLiteral("gauge"));
        // The children are owned and deleted by m_gauge through Qt parenting.
        m_gauge.m_caption = new QLabel(QStringLiteral("Level"), &m_gauge);
        m_gauge.m_caption->setObjectName(QStringLiteral("lblLevel"));
        auto* frame = new QFrame(&m_gauge);
        frame->setObjectName(QStringLiteral("frame"));
        (new QLabel(frame))->setObjectName(QStringLiteral("lblInner"));
        (new QPushButton(&m_gauge))->setObjectName(QStringLiteral("btonNext"));
        // m_dispatch is declared after m_gauge, so it is destroyed first and never outlives the
        // gauge here.
        m_dispatch = QObjectDispatch::wrap(&m_gauge);
    }

    // Runs the call and returns the number of the ComError it throws, or 0 if it throws none.
    std::int32_t errorOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const ComError& error) {
            return error.number();
        }
        return 0;
    }

    BigGauge m_gauge;
    ComPtr<IDispatch> m_dispatch;
};

TEST_F(QObjectDispatchTest, PropertiesByNameInAnyCase)
{
    EXPECT_EQ(getProperty(m_dispatch.get(), QStringLiteral("LEVEL")), QVariant(5));
    setProperty(m_dispatch.get(), QStringLiteral("level"), QStringLiteral("12"));
    EXPECT_EQ(m_gauge.level(), 12);
    // "12" converts to the int property, but "high" cannot (13) and unit has no write (438);
    // neither failed write changes level.
    EXPECT_EQ(errorOf([&] {
                  setProperty(m_dispatch.get(), QStringLiteral("Level"), QStringLiteral("high"));
              }),
              13);
    EXPECT_EQ(errorOf([&] {
                  setProperty(m_dispatch.get(), QStringLiteral("unit"), QStringLiteral("m"));
              }),
              438);
    EXPECT_EQ(m_gauge.level(), 12);
}

TEST_F(QObjectDispatchTest, MethodsAndSlotsByName)
{
    // "2" converts to int for times, so 5 times 2 gives "n=10".
    EXPECT_EQ(callByName(m_dispatch.get(), QStringLiteral("Describe"),
                         {QStringLiteral("n="), QStringLiteral("2")}),
              QVariant(QStringLiteral("n=10")));
    // Overloads are told apart by the number of arguments.
    EXPECT_EQ(callByName(m_dispatch.get(), QStringLiteral("step")), QVariant(6));
    // After step() made level 6, step(4) adds 4 to give 10.
    EXPECT_EQ(callByName(m_dispatch.get(), QStringLiteral("step"), {4}), QVariant(10));
    callByName(m_dispatch.get(), QStringLiteral("RESET"));
    EXPECT_EQ(m_gauge.level(), 0);
    EXPECT_EQ(callByName(m_dispatch.get(), QStringLiteral("echo"), {QStringLiteral("v")}),
              QVariant(QStringLiteral("v")));
}

TEST_F(QObjectDispatchTest, CallErrors)
{
    struct Case
    {
        const char* name;
        QVariantList args;
        std::int32_t number;
    };
    // describe with one argument and step with two match no overload by count (450); "many" for an
    // int gives 13.
    const Case cases[] = {
        {"noSuchMember", {}, 438},
        {"changed", {}, 438}, // signals are not callable
        {"describe", {QStringLiteral("x")}, 450},
        {"step", {1, 2}, 450},
        {"describe", {QStringLiteral("x"), QStringLiteral("many")}, 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            errorOf([&] { callByName(m_dispatch.get(), QString::fromLatin1(c.name), c.args); }),
            c.number)
            << c.name;
}

TEST_F(QObjectDispatchTest, ObjectsCrossAsWrappers)
{
    // The returned QLabel pointer arrives as an object, a wrapper whose label properties such as
    // text can be read.
    const QVariant caption = callByName(m_dispatch.get(), QStringLiteral("caption"));
    ASSERT_TRUE(isObject(caption));
    EXPECT_EQ(getProperty(toDispatch(caption).get(), QStringLiteral("text")),
              QVariant(QStringLiteral("Level")));
    EXPECT_EQ(callByName(m_dispatch.get(), QStringLiteral("textOf"), {caption}),
              QVariant(QStringLiteral("Level")));
    // Nothing converts to a null QLabel pointer.
    EXPECT_EQ(callByName(m_dispatch.get(), QStringLiteral("textOf"), {fromDispatch(nullptr)}),
              QVariant(QStringLiteral("none")));
    // An object of another class is not a label.
    QPushButton button;
    EXPECT_EQ(errorOf([&] {
                  callByName(m_dispatch.get(), QStringLiteral("textOf"),
                             {QObjectDispatch::toVariant(&button)});
              }),
              13);
}

TEST_F(QObjectDispatchTest, NameAndControlsWalkTheForm)
{
    EXPECT_EQ(getProperty(m_dispatch.get(), QStringLiteral("Name")),
              QVariant(QStringLiteral("gauge")));
    const ComPtr<IDispatch> controls =
        toDispatch(getProperty(m_dispatch.get(), QStringLiteral("Controls")));
    ASSERT_TRUE(controls);
    // Count includes the frame's inner label, so nested children are listed, each parent before
    // its children.
    ASSERT_EQ(getProperty(controls.get(), QStringLiteral("Count")), QVariant(4));
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        QVariantList index{i};
        // Calling Controls' default member with an index reads the control at that position.
        names << getProperty(toDispatch(callDefault(controls.get(), index)).get(),
                             QStringLiteral("name"))
                     .toString();
    }
    EXPECT_EQ(names, (QStringList{"lblLevel", "frame", "lblInner", "btonNext"}));
    // Controls(i) reads one control directly.
    const QVariant button = callByName(m_dispatch.get(), QStringLiteral("Controls"), {3});
    EXPECT_EQ(getProperty(toDispatch(button).get(), QStringLiteral("Name")),
              QVariant(QStringLiteral("btonNext")));
    // Index 4 is one past the last of the four controls and gives error 9.
    EXPECT_EQ(errorOf([&] { callByName(controls.get(), QStringLiteral("Item"), {4}); }), 9);
}

TEST_F(QObjectDispatchTest, AnswersTheInterfacesItsClassDeclares)
{
    struct Case
    {
        Guid iid;
        HRESULT status;
    };
    const Case cases[] = {
        {IUnknown::IID, S_OK},
        {IDispatch::IID, S_OK},
        {GaugeIid, S_OK},    // declared by the base class
        {BigGaugeIid, S_OK}, // declared by the class itself
        {IClassFactory::IID, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        void* object = nullptr;
        // A successful query adds a reference, released at once so the wrapper's count stays
        // balanced.
        EXPECT_EQ(m_dispatch->QueryInterface(c.iid, &object), c.status)
            << c.iid.toString().toStdString();
        if (object)
            static_cast<IUnknown*>(object)->Release();
    }
    QLabel plain;
    void* object = nullptr;
    // A plain QLabel declares no ComInterface, so the Gauge identifier is refused.
    EXPECT_EQ(QObjectDispatch::wrap(&plain)->QueryInterface(GaugeIid, &object), E_NOINTERFACE);
    // objectOf unwraps the dispatch back to the wrapped object.
    EXPECT_EQ(QObjectDispatch::objectOf(m_dispatch.get()), &m_gauge);
}

TEST_F(QObjectDispatchTest, DestroyedObjectFailsCleanly)
{
    auto* label = new QLabel(QStringLiteral("gone"));
    const ComPtr<IDispatch> dispatch = QObjectDispatch::wrap(label);
    // The wrapper outlives the label; afterwards it reports no object and calls fail with
    // RPC_E_DISCONNECTED.
    delete label;
    EXPECT_EQ(QObjectDispatch::objectOf(dispatch.get()), nullptr);
    try {
        getProperty(dispatch.get(), QStringLiteral("text"));
        FAIL() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.number(), RPC_E_DISCONNECTED);
    }
    EXPECT_TRUE(isNothing(QObjectDispatch::toVariant(nullptr)));
}

TEST_F(QObjectDispatchTest, AnotherThreadsCallsAreMadeOnTheObjectsThread)
{
    bool onItsThread = false;
    QVariant stepped;
    QVariant level;
    ASSERT_TRUE(test::runOnOtherThread([&] {
        // Each call from the other thread runs on the gauge's thread: step(2) from 5 gives 7, and
        // level then reads 7.
        onItsThread = callByName(m_dispatch.get(), QStringLiteral("onItsThread")).toBool();
        stepped = callByName(m_dispatch.get(), QStringLiteral("step"), {2});
        level = getProperty(m_dispatch.get(), QStringLiteral("level"));
    }));
    EXPECT_TRUE(onItsThread);
    EXPECT_EQ(stepped, QVariant(7));
    EXPECT_EQ(level, QVariant(7));

    // A thread that the application's thread does not take calls from fails cleanly.
    std::int32_t refused = 0;
    {
        // Other threads' calls are refused while this lives, so the refused step leaves level at
        // 7.
        const OtherThreadsRefused refusing;
        ASSERT_TRUE(test::runOnOtherThread([&] {
            refused = errorOf([&] { callByName(m_dispatch.get(), QStringLiteral("step")); });
        }));
    }
    EXPECT_EQ(refused, RPC_E_CALL_REJECTED);
    EXPECT_EQ(m_gauge.level(), 7);
}

} // namespace

#include "test_com_qobject.moc"
