/*
 * Checks the display-environment helpers and the program's argument handling. DisplayEnvironment
 * sets DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM for one case and restores them when it is
 * destroyed, so each loop iteration starts from known values and the process's own environment
 * survives the test. The ProgramCommandLine test passes a raw argv containing UTF-8 bytes and
 * checks both the decoded words and the parsed options.
 */
#include "process/ProgramCommandLine.h"
#include "ui/Display.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>

using namespace zrv;

namespace {

const char* const Variables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// Sets the three variables for one case and puts back what the process had.
class DisplayEnvironment
{
public:
    // Saves each variable before overwriting it. A null value unsets the variable rather than
    // setting it empty, because an empty value is a separate case.
    DisplayEnvironment(const char* display, const char* wayland, const char* platform)
    {
        const char* values[] = {display, wayland, platform};
        for (int i = 0; i < 3; ++i) {
            if (qEnvironmentVariableIsSet(Variables[i]))
                m_saved[i] = qgetenv(Variables[i]);
            if (values[i])
                qputenv(Variables[i], QByteArray(values[i]));
            else
                qunsetenv(Variables[i]);
        }
    }
    // Variables that were unset before are unset again, not left empty.
    ~DisplayEnvironment()
    {
        for (int i = 0; i < 3; ++i) {
            if (m_saved[i])
                qputenv(Variables[i], *m_saved[i]);
            else
                qunsetenv(Variables[i]);
        }
    }

private:
    // One slot per entry of Variables; nullopt means the variable was not set when the case began.
    std::optional<QByteArray> m_saved[3];
};

} // namespace

TEST(Display, ADisplayIsNamedByXOrWaylandAndAWindowPlatformAlsoByQt)
{
    // Either DISPLAY or WAYLAND_DISPLAY names a display. QT_QPA_PLATFORM alone names only a
    // platform: offscreen gives false, then true.
    const struct
    {
        const char* display;
        const char* wayland;
        const char* platform;
        bool displayNamed;
        bool platformNamed;
    } cases[] = {
        {nullptr, nullptr, nullptr, false, false},   {":0", nullptr, nullptr, true, true},
        {nullptr, "wayland-0", nullptr, true, true}, {nullptr, nullptr, "offscreen", false, true},
        {"", nullptr, nullptr, true, true}, // set, if empty, as the programs have read it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
                     << (c.platform ? c.platform : "-"));
        const DisplayEnvironment environment(c.display, c.wayland, c.platform);
        EXPECT_EQ(displayNamed(), c.displayNamed);
        EXPECT_EQ(windowPlatformNamed(), c.platformNamed);
    }
}

TEST(Display, OffscreenIsChosenOnlyWhereQtWouldFindNoPlatform)
{
    // useOffscreenWithoutDisplay fills in offscreen only when both DISPLAY and QT_QPA_PLATFORM are
    // unset. A platform already chosen is never changed, whether or not a display is present.
    const struct
    {
        const char* display;
        const char* platform;
        const char* platformAfter; // null: still unset
    } cases[] = {
        {nullptr, nullptr, "offscreen"},
        {":0", nullptr, nullptr},
        {nullptr, "xcb", "xcb"},
        {":0", "minimal", "minimal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.display ? c.display : "-") << " " << (c.platform ? c.platform : "-"));
        const DisplayEnvironment environment(c.display, nullptr, c.platform);
        useOffscreenWithoutDisplay();
        if (c.platformAfter)
            EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.platformAfter));
        else
            EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    }
}

TEST(ProgramCommandLine, TakesTheWordsAfterTheProgramsNameAsGiven)
{
    char name[] = "zrv-tool";
    char machine[] = "--machine";
    // The UTF-8 bytes for a non-ASCII letter, which arguments must decode to the single character
    // U+00E4.
    char folder[] = "/tmp/m\xc3\xa4";
    char word[] = "word";
    char* argv[] = {name, machine, folder, word, nullptr};
    EXPECT_EQ(ProgramCommandLine::arguments(4, argv),
              (QStringList{QStringLiteral("--machine"), QStringLiteral("/tmp/m\u00e4"),
                           QStringLiteral("word")}));
    // With argc 1 argv holds only the program's name, so no words remain.
    EXPECT_TRUE(ProgramCommandLine::arguments(1, argv).isEmpty());

    ProgramCommandLine line;
    QString error;
    // parse receives only the words after the name. --machine takes the next word as the machine
    // root, and what follows is left in words.
    ASSERT_TRUE(line.parse(ProgramCommandLine::arguments(4, argv), error)) << qPrintable(error);
    EXPECT_TRUE(line.machineGiven());
    EXPECT_EQ(line.machineRoot(), QStringLiteral("/tmp/m\u00e4"));
    EXPECT_EQ(line.words(), QStringList{QStringLiteral("word")});
}
