/*
 * Decides connectivity in the "auto" mode by reading the kernel's route tables and interface state
 * below a chosen root. defaultRouteInterfaces collects the interfaces of IPv4 and IPv6 default
 * routes, and interfaceIsUp judges each by its operstate and flags files. hostHasRoute is true for
 * the first interface that passes. Every file is read afresh on each call; nothing is cached.
 */
#include "machine/ConnectionState.h"

#include <QFile>
#include <QRegularExpression>

namespace zrv {
namespace {

constexpr unsigned RouteUp = 0x1;       // RTF_UP
constexpr unsigned RouteReject = 0x200; // RTF_REJECT: an "unreachable" entry
constexpr unsigned InterfaceUp = 0x1;   // IFF_UP
constexpr unsigned Loopback = 0x8;      // IFF_LOOPBACK

QList<QStringList> rowsOf(const QString& table)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<QStringList> rows;
    for (const QString& line : table.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows.append(line.split(blanks, Qt::SkipEmptyParts));
    return rows;
}

// A field is zero only when it is non-empty and made of '0' characters alone: "00000000" is zero,
// while an empty field is not.
bool isZero(const QString& hex)
{
    return !hex.isEmpty() && hex.count(QLatin1Char('0')) == hex.size();
}

// Accepts "0x1003" as sysfs writes flags and "0003" as the route tables do; text that does not
// parse gives 0.
unsigned hexNumber(const QString& text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x")))
        digits = digits.mid(2);
    return digits.toUInt(nullptr, 16);
}

} // namespace

ConnectionState::ConnectionState(std::filesystem::path hostRoot) : m_hostRoot(std::move(hostRoot))
{
}

bool ConnectionState::isConnected(ConnectionMode mode) const
{
    switch (mode) {
    case ConnectionMode::On:
        return true;
    case ConnectionMode::Off:
        return false;
    case ConnectionMode::Auto:
        break;
    }
    return hostHasRoute();
}

bool ConnectionState::hostHasRoute() const
{
    for (const QString& name : defaultRouteInterfaces()) {
        if (interfaceIsUp(name))
            return true;
    }
    return false;
}

QStringList ConnectionState::defaultRouteInterfaces() const
{
    QStringList names;
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    for (const QStringList& row : rowsOf(readHostFile("proc/net/route"))) {
        // An IPv4 default route has destination and mask both zero. For example, flags 0003 carry
        // RouteUp without RouteReject and count, while 0201 is an unreachable entry and is
        // skipped.
        if (row.size() >= 8 && isZero(row[1]) && isZero(row[7]) && (hexNumber(row[3]) & RouteUp) &&
            !(hexNumber(row[3]) & RouteReject))
            names.append(row[0]);
    }
    // Destination PrefixLength Source PrefixLength NextHop Metric RefCnt Use Flags Iface
    for (const QStringList& row : rowsOf(readHostFile("proc/net/ipv6_route"))) {
        // An IPv6 default route has an all-zero destination and prefix length 00, and the
        // interface name is the tenth column.
        if (row.size() >= 10 && isZero(row[0]) && isZero(row[1]) && (hexNumber(row[8]) & RouteUp) &&
            !(hexNumber(row[8]) & RouteReject))
            names.append(row[9]);
    }
    return names;
}

bool ConnectionState::interfaceIsUp(const QString& name) const
{
    // Names containing '/' or starting with '.' are refused before being joined into a path below
    // sys/class/net; "lo" is refused by name.
    if (name == QLatin1String("lo") || name.contains(QLatin1Char('/')) ||
        name.startsWith(QLatin1Char('.')))
        return false;
    const std::filesystem::path folder =
        std::filesystem::path("sys/class/net") / name.toStdString();
    const QString state = readHostFile(folder / "operstate").trimmed();
    const QString flagsText = readHostFile(folder / "flags");
    const unsigned flags = hexNumber(flagsText);
    // The loopback bit is trusted only when the flags file was read; an unreadable file gives
    // flags 0.
    if (!flagsText.isEmpty() && (flags & Loopback))
        return false;
    if (state == QLatin1String("up"))
        return true;
    // Tunnels and PPP links report no state of their own; their flags tell. Without
    // /sys at all (some containers) the route table is all there is to go by.
    if (state.isEmpty() || state == QLatin1String("unknown"))
        return flagsText.isEmpty() ? state.isEmpty() : (flags & InterfaceUp) != 0;
    return false;
}

QString ConnectionState::readHostFile(const std::filesystem::path& relative) const
{
    QFile file(QFile::decodeName((m_hostRoot / relative).c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 1 MiB as Latin-1. A missing or unreadable file gives an empty string, which
    // callers take as no rows or no state.
    return QString::fromLatin1(file.read(1 << 20));
}

} // namespace zrv
