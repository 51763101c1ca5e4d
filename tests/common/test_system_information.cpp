/*
 * Tests of the system-information functions against a test machine, with the tick counter swapped
 * in through setTickSource so that tick-based results can be predicted. The tick digit, the digit
 * text, the 32-bit shift, the random range and the entropy text are checked against fixed or
 * stepped ticks. Disk queries, the connection flags and the window count are checked against the
 * machine's drive C, its profile and live Qt widgets, with a recorder showing that no message box
 * appears.
 */
#include "SystemInformation.h"
#include "machine/MachineProfile.h"
#include "support/QtPrinters.h"
#include "support/TestApplication.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"

#include <QPushButton>
#include <QSet>
#include <QWidget>
#include <climits>
#include <filesystem>
#include <gtest/gtest.h>

using namespace zrv;

namespace {

class SystemInformationTest : public testing::Test
{
protected:
    // Clears the tick source a test installed, so that one test's fixed ticks never reach the next
    // test.
    ~SystemInformationTest() override { setTickSource({}); }

    // Each test's own machine; MissingDriveGivesFalseWithoutMessage deletes its drive C, which is
    // why every test gets a fresh one.
    test::TestMachine m_machine;
};

bool allDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

TEST_F(SystemInformationTest, TickDigitIsTheDigitalRootOfTheLastFiveCharacters)
{
    // A text of five characters or fewer that includes the minus sign gives back the tick itself:
    // "-1234" has exactly five characters, so it yields -1234. The last five of "-1234567" are
    // "34567", all digits, so its root is 7, the same as for the positive value.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {1234567, 7}, // 34567 -> 25 -> 7
        {0, 0},         {10, 1},       {99999, 9},
        {100000, 0},    {-1234567, 7}, // the last five characters are digits
        {-123, -123},                  // a short negative text stays negative
        {-1234, -1234}, {INT_MIN, 2},  // 83648 -> 29 -> 11 -> 2
    };
    for (const auto& [ticks, digit] : cases) {
        setTickSource([ticks] { return ticks; });
        EXPECT_EQ(tickCount(), ticks);
        EXPECT_EQ(tickDigit(), digit) << ticks;
    }
}

TEST_F(SystemInformationTest, ToDigitText)
{
    // Digits stay, while letters turn into their character codes ("1a" gives "1" + "97"), and the
    // dot, the comma, the minus sign and the plus sign are dropped, as is the capital E. A null
    // variant gives empty text, like an empty string.
    const std::pair<QVariant, QString> cases[] = {
        {QString("3.5E+12"), "3512"},
        {QString("ab"), "9798"},
        {QString("1a"), "197"},
        {QString("-1,5"), "15"},
        {QString("e"), "101"}, // only the capital E is removed
        {QString(""), ""},
        {QVariant(), ""},
        {QVariant(12.25), "1225"},
        {QVariant(1.5e20), "1520"}, // 1.5E+20
        {QVariant(42), "42"},
    };
    for (const auto& [value, digits] : cases)
        EXPECT_EQ(toDigitText(value), digits) << value.toString().toStdString();
}

TEST_F(SystemInformationTest, ShiftLeftIsThe32BitShift)
{
    struct Case
    {
        std::int32_t value, count, result;
    };
    // Counts of 32 or more and negative counts give 0, and bits pushed past bit 31 are lost:
    // 0x12345678 shifted by 4 drops the leading 1 and gives 0x23456780.
    const Case cases[] = {{1, 31, INT_MIN}, {1, 32, 0},
                          {-1, 32, 0},      {7, 0, 7},
                          {-1, 1, -2},      {3, 30, INT_MIN | 0x40000000},
                          {1, -1, 0},       {0x12345678, 4, 0x23456780}};
    for (const Case& c : cases)
        EXPECT_EQ(shiftLeft(c.value, c.count), c.result) << c.value << " << " << c.count;
}

TEST_F(SystemInformationTest, RandomBetweenGivesWholeNumbersInTheRangeBothEndsIncluded)
{
    std::int32_t ticks = 0;
    // Each call moves the tick on by 7919, so every draw sees a new tick, and 2000 draws over the
    // 58 values from 65 to 122 should reach both ends.
    setTickSource([&ticks] { return ticks += 7919; });
    QSet<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const float r = randomBetween(65, 122);
        ASSERT_EQ(r, std::floor(r));
        ASSERT_GE(r, 65);
        ASSERT_LE(r, 122);
        seen.insert(static_cast<int>(r));
    }
    EXPECT_TRUE(seen.contains(65));
    EXPECT_TRUE(seen.contains(122));
    EXPECT_EQ(randomBetween(5, 5), 5);
}

TEST_F(SystemInformationTest, MachineEntropyTextIsDigitsWrittenTwice)
{
    for (int i = 0; i < 20; ++i) {
        setTickSource([i] { return 1000003 * i; }); // every mixing formula in turn
        const QString text = machineEntropyText();
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(allDigits(text)) << text.toStdString();
        // The text is one run of digits written twice, so its two halves must be equal.
        EXPECT_EQ(text.left(text.size() / 2), text.mid(text.size() / 2));
    }
}

TEST_F(SystemInformationTest, DiskInformationOfDriveC)
{
    MessageBoxRecorder boxes;
    ASSERT_TRUE(hasExtendedDiskQuery());
    DiskInformation info;
    ASSERT_TRUE(getDiskInformation("C:\\", info));
    EXPECT_GT(info.totalBytes, 0);
    // The space available to the caller can never exceed the free space.
    EXPECT_GE(info.freeBytes, info.availableBytes);
    EXPECT_EQ(info.usedBytes, info.totalBytes - info.freeBytes);
    DiskInformation lower;
    // A lower-case drive letter must be accepted just like "C:\\".
    EXPECT_TRUE(getDiskInformation("c:\\", lower));
    EXPECT_TRUE(boxes.messages().isEmpty());
}

TEST_F(SystemInformationTest, MissingDriveGivesFalseWithoutMessage)
{
    MessageBoxRecorder boxes;
    DiskInformation info;
    EXPECT_FALSE(getDiskInformation("D:\\", info));
    EXPECT_FALSE(getDiskInformation("", info));
    EXPECT_EQ(info.totalBytes, 0);

    // Without the folder behind drive C, both disk queries fail, yet the entropy text still comes
    // out as digits and no box is shown.
    std::filesystem::remove_all(m_machine.machine().driveC());
    EXPECT_FALSE(hasExtendedDiskQuery());
    EXPECT_FALSE(getDiskInformation("C:\\", info));
    EXPECT_TRUE(allDigits(machineEntropyText()));
    EXPECT_TRUE(boxes.messages().isEmpty());
}

TEST_F(SystemInformationTest, ConnectionStateOfTheMachine)
{
    // The flags start with every bit set, which shows that isInternetConnected overwrites them: 0
    // when the profile says off, 0x02 when it says on.
    std::uint16_t flags = 0xFFFF;
    m_machine.machine().profile().setValue(MachineProfile::Connection, "off");
    EXPECT_FALSE(isInternetConnected(flags));
    EXPECT_EQ(flags, 0);
    m_machine.machine().profile().setValue(MachineProfile::Connection, "on");
    EXPECT_TRUE(isInternetConnected(flags));
    EXPECT_EQ(flags, 0x02);
}

TEST_F(SystemInformationTest, CountWindowsCountsTopLevelWidgetsAndTheirChildren)
{
    // The application must exist before any widget is made.
    test::application();

    double count = -1, sum = -1;
    countWindows(count, sum);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sum, 0);

    QWidget window;
    auto* first = new QPushButton("a", &window);
    new QPushButton("b", first); // a grandchild counts too
    QWidget other;
    countWindows(count, sum);
    // Four: window, its button, that button's child button, and other.
    EXPECT_EQ(count, 4);
    EXPECT_GT(sum, 0);

    double again = 0, sumAgain = 0;
    countWindows(again, sumAgain);
    EXPECT_EQ(sumAgain, sum); // handles are stable
    // Counting must not turn the widget into a native window.
    EXPECT_FALSE(window.testAttribute(Qt::WA_NativeWindow));
}

} // namespace
