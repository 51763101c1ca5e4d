/*
 * Reads the machine through the boot clock, the window system and statfs/statvfs on its drive_c
 * folder, and turns the readings into digit text. gatherReadings fills a Readings with ticks, the
 * tick digit, the widget count and handle sum, the volume serial and name, disk usage and the
 * current date serial. mix picks one of eleven formulas by the tick digit, and machineEntropyText
 * turns its result into digits. randomBetween seeds a fresh generator from that text on every
 * call. The tick source and the handle counter are process-wide state.
 */
#include "SystemInformation.h"

#include "machine/AnsiCodePage.h"
#include "machine/Machine.h"
#include "ui/MessageBox.h"
#include "ui/WindowSystem.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <time.h>
#include <vector>

namespace zrv {
namespace {

constexpr std::uint16_t ConnectionLan = 0x02;
// Dynamic property that remembers the handle given to a widget, so a second count of the same
// widget adds the same number.
constexpr char HandleProperty[] = "_zrv_window_handle";
// The platform's date serial number of 1970-01-01.
constexpr double UnixEpochDate = 25569.0;

// Function-local static, so the source exists before its first use; it holds no function until
// setTickSource sets one.
TickSource& tickSource()
{
    static TickSource source;
    return source;
}

std::int32_t systemTickCount()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Boot time in milliseconds, counting suspended time; only the low 32 bits are kept, so the
    // value turns negative after 2^31 ms (about 24.8 days) and wraps after 2^32 ms.
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

bool isDriveC(const QString& drive)
{
    // Accepts "C:\", "C:" and "C:/" in either letter case; every other drive name has no volume
    // here.
    for (const char* root : {"C:\\", "C:", "C:/"})
        if (drive.compare(QLatin1String(root), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::filesystem::path driveCFolder()
{
    return Machine::current().driveC();
}

// blocks * block size as a signed 64-bit byte count; false on overflow.
bool byteCount(std::uint64_t blocks, std::uint64_t blockSize, std::int64_t& bytes)
{
    // The builtin reports overflow when the unsigned product does not fit in a signed 64-bit
    // value, and leaves the result unusable then.
    return !__builtin_mul_overflow(blocks, blockSize, &bytes);
}

std::int32_t digitSum(std::int32_t n)
{
    std::int32_t sum = 0;
    // Example: 56789 gives 5+6+7+8+9 = 35; zero and negative n give 0.
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

quint32 handleOf(QObject* widget)
{
    // Handles start at a fixed value and step by 2, so a first-seen widget's handle depends on the
    // order widgets are counted.
    static quint32 next = 0x10010;
    const QVariant known = widget->property(HandleProperty);
    if (known.isValid())
        return known.toUInt();
    const quint32 handle = next;
    next += 2;
    widget->setProperty(HandleProperty, handle);
    return handle;
}

QString textOf(const QVariant& value)
{
    const auto type = value.typeId();
    // Doubles become 15 significant digits in 'G' form, so 1.5e20 becomes "1.5E+20"; other types
    // go through QVariant::toString.
    if (type == QMetaType::Double || type == QMetaType::Float)
        return QString::number(value.toDouble(), 'G', 15);
    return value.toString();
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

QString fileSystemName(__fsword_t type)
{
    switch (static_cast<std::uint32_t>(type)) {
    case 0xEF53:
        return QStringLiteral("ext4");
    case 0x9123683E:
        return QStringLiteral("btrfs");
    case 0x58465342:
        return QStringLiteral("xfs");
    case 0x01021994:
        return QStringLiteral("tmpfs");
    case 0x794C7630:
        return QStringLiteral("overlay");
    default:
        // An unknown type becomes its lowercase hexadecimal value.
        return QString::number(static_cast<std::uint32_t>(type), 16);
    }
}

// Every input that mix combines; all fields start at 0 except pi, computed as 4·atan(1).
struct Readings
{
    double pi = 4.0 * std::atan(1.0);
    double ticks = 0;
    double digit = 0;
    double windows = 0;
    double handles = 0;
    double serial = 0; // volume serial number shifted left by 3
    double volume = 0; // digits of file-system name, shifted serial and volume name
    double used = 0;
    double free = 0;
    double now = 0;
};

// The volume of drive C: serial from the file-system id, name from its type; the
// volume label is always empty here.
void readVolume(Readings& r)
{
    struct statfs fs
    {
    };
    // When statfs fails, serial and volume stay 0.
    if (statfs(driveCFolder().c_str(), &fs) != 0)
        return;
    // The two 32-bit words of the file-system id are folded into one number with XOR.
    const auto serial = static_cast<std::int32_t>(static_cast<std::uint32_t>(fs.f_fsid.__val[0]) ^
                                                  static_cast<std::uint32_t>(fs.f_fsid.__val[1]));
    const std::int32_t shifted = shiftLeft(serial, 3);
    r.serial = shifted;
    const QString volumeLabel;
    // The type name, the shifted serial and the label are joined, made into digits by toDigitText
    // (letters become their ANSI codes) and parsed as a double.
    r.volume =
        toDigitText(fileSystemName(fs.f_type) + QString::number(shifted) + volumeLabel).toDouble();
}

Readings gatherReadings()
{
    Readings r;
    r.ticks = tickCount();
    r.digit = tickDigit();
    countWindows(r.windows, r.handles);
    readVolume(r);
    DiskInformation disk;
    // When the disk cannot be read, usage is derived from the tick count instead; std::max keeps
    // the divisors at 1 or more, so zero windows cannot divide by zero.
    if (getDiskInformation(QStringLiteral("C:\\"), disk)) {
        r.used = static_cast<double>(disk.usedBytes);
        r.free = static_cast<double>(disk.freeBytes);
    } else {
        r.used = r.ticks / std::max(r.windows, 1.0);
        r.free = r.ticks / std::max(r.handles, 1.0);
    }
    // Days since 1970 plus the epoch's serial: 86400000 ms gives 1 + 25569 = 25570.
    r.now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 86400000.0 + UnixEpochDate;
    return r;
}

double mix(const Readings& readings)
{
    using std::fabs;
    using std::sqrt;
    using Formula = double (*)(const Readings&);
    static const std::array<Formula, 11> formulas = {
        [](const Readings& r) {
            return r.now + sqrt(fabs(r.ticks)) * 0.75 + r.used / (fabs(r.free) + 1);
        },
        [](const Readings& r) {
            return r.ticks * 0.05 + sqrt(fabs(r.used + r.free)) + r.pi * r.now;
        },
        [](const Readings& r) {
            return sqrt(r.now * (fabs(r.serial) + 1)) + r.windows * 0.75 + fabs(r.ticks);
        },
        [](const Readings& r) { return r.now / (r.digit + 1) + sqrt(r.handles) + r.volume * 0.05; },
        [](const Readings& r) {
            return fabs(r.ticks) + sqrt(fabs(r.free)) * r.pi + r.handles * 0.75;
        },
        [](const Readings& r) {
            return r.now * 0.75 + sqrt(fabs(r.volume)) + fabs(r.used) / (r.windows + 1);
        },
        [](const Readings& r) {
            return sqrt(fabs(r.ticks) + r.now) + fabs(r.serial) * 0.05 + r.free;
        },
        [](const Readings& r) {
            return r.now + r.handles / (r.windows + 1) + sqrt(fabs(r.used)) * 0.05;
        },
        [](const Readings& r) {
            return fabs(r.ticks) / (r.digit + 1) + sqrt(r.now) * r.pi + r.volume * 0.75;
        },
        [](const Readings& r) {
            return r.now * r.pi + sqrt(fabs(r.serial) + fabs(r.free)) + r.windows * 0.05;
        },
        [](const Readings& r) {
            return fabs(r.ticks) * 0.75 + sqrt(r.now + r.handles) + fabs(r.used) * 0.05;
        },
    };
    const double digit = readings.digit;
    // Example: digit 7 picks formula 7; a negative digit picks formula 10.
    const std::size_t index = digit >= 0 && digit <= 9 ? static_cast<std::size_t>(digit) : 10;
    return formulas[index](readings);
}

} // namespace

bool isInternetConnected(std::uint16_t& flags)
{
    // Cleared first, so every false return leaves flags at 0.
    flags = 0;
    try {
        if (!Machine::current().isConnected())
            return false;
    } catch (const std::exception&) {
        return false;
    }
    flags = ConnectionLan;
    return true;
}

bool hasExtendedDiskQuery()
{
    try {
        struct statvfs st
        {
        };
        return statvfs(driveCFolder().c_str(), &st) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool getDiskInformation(const QString& drive, DiskInformation& info)
{
    try {
        struct statvfs st
        {
        };
        // A drive other than C fails before statvfs runs, without the message box.
        if (!isDriveC(drive) || statvfs(driveCFolder().c_str(), &st) != 0)
            return false;
        DiskInformation read;
        // Each product is checked before use; an overflow throws into the handler below, which
        // shows the warning box.
        if (!byteCount(st.f_bavail, st.f_frsize, read.availableBytes) ||
            !byteCount(st.f_blocks, st.f_frsize, read.totalBytes) ||
            !byteCount(st.f_bfree, st.f_frsize, read.freeBytes))
            throw std::overflow_error("volume size");
        read.usedBytes = read.totalBytes - read.freeBytes;
        // info is written only here, so a failure leaves the caller's value unchanged.
        info = read;
        return true;
    } catch (const std::exception&) {
        msgBox("Drive information for drive " + drive + " has caused an error.",
               MsgBox::Exclamation);
        return false;
    }
}

std::int32_t tickCount()
{
    // The injected source wins whenever it holds a function.
    return tickSource() ? tickSource()() : systemTickCount();
}

void setTickSource(TickSource source)
{
    tickSource() = std::move(source);
}

std::int32_t tickDigit()
{
    // Example: tick count 123456789 gives "56789", then 35, then 8. A count of -123 keeps "-123",
    // skips the loop and returns -123.
    std::int32_t n = QString::number(tickCount()).right(5).toInt();
    while (n > 9)
        n = digitSum(n);
    return n;
}

void countWindows(double& count, double& sum)
{
    count = 0;
    sum = 0;
    if (!windowSystem())
        return;
    for (QObject* top : windowSystem()->topLevelWindows()) {
        count += 1;
        sum += handleOf(top);
        // findChildren searches recursively, so grandchildren are counted too; objects that are
        // not widgets are skipped.
        for (QObject* child : top->findChildren<QObject*>()) {
            if (!child->isWidgetType())
                continue;
            count += 1;
            sum += handleOf(child);
        }
    }
}

QString toDigitText(const QVariant& value)
{
    QString text = textOf(value);
    // The removal is case-sensitive, so a lowercase "e" stays and is later replaced by its code.
    for (QChar c :
         {QLatin1Char('.'), QLatin1Char(','), QLatin1Char('E'), QLatin1Char('-'), QLatin1Char('+')})
        text.remove(c);
    // Example: 1.5e20 gives "1.5E+20" and then "1520". An empty text fails this test and falls
    // through to an empty result.
    if (allDigits(text))
        return text;
    QString out;
    for (QChar c : text)
        out += isDigit(c) ? QString(c) : QString::number(ansi::codeOf(c));
    return out;
}

std::int32_t shiftLeft(std::int32_t value, std::int32_t count)
{
    if (count < 0 || count > 31)
        return 0;
    // The shift is done unsigned, so bits pushed past bit 31 drop off: -1 shifted by 3 gives -8.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << count);
}

QString machineEntropyText()
{
    const QString digits = toDigitText(mix(gatherReadings()));
    return digits + digits;
}

float randomBetween(float lower, float upper)
{
    const QString seedText = machineEntropyText();
    std::vector<std::uint32_t> seed;
    // Each UTF-16 code unit of the digit text becomes one word of the seed sequence.
    for (QChar c : seedText)
        seed.push_back(c.unicode());
    std::seed_seq sequence(seed.begin(), seed.end());
    std::mt19937_64 generator(sequence);
    // 53 random bits: r is below 1, and the long double sum keeps it so.
    const long double r = static_cast<long double>(generator() >> 11) * 0x1.0p-53L;
    const long double span = static_cast<long double>(upper) - lower + 1;
    // r lies in [0, 1) and span is upper - lower + 1, so the floor stays from lower to upper: with
    // 1 and 6 the span is 6, and r = 0.5 gives floor(1 + 3) = 4.
    return static_cast<float>(std::floor(lower + r * span));
}

} // namespace zrv
