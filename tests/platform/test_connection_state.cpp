/*
 * Checks how ConnectionState decides whether a host is online. Each case writes a fake
 * proc/net/route, proc/net/ipv6_route and per-interface sys/class/net files under a temporary
 * root, then builds a ConnectionState on that root. hostHasRoute and Auto mode must both give the
 * case's answer, while On always reports connected and Off never does, whatever the files say.
 */
#include "machine/ConnectionState.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using zrv::ConnectionMode;
using zrv::ConnectionState;

namespace {

// Every IPv4 table below starts with this header row, as the real file does.
const char* const RouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
const char* const DefaultViaEth0 = "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
const char* const SubnetOnEth0 = "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
// The loopback row is a default route too, yet the case using it expects no connection.
const char* const DefaultViaLo = "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n";
const char* const DefaultViaTun = "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n";
// Differs from DefaultViaEth0 only in the flags field, 0002 instead of 0003, and the case using it
// expects no connection.
const char* const DefaultDown = "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n";
const char* const Ipv6DefaultViaWlan =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fe800000000000000000000000000001 00000400 00000001 00000000 00450003     wlan0\n";
// The two unreachable rows differ from the wlan0 row in their next-hop, metric and flags fields.
// Together they must not count as a default route, even through an eth0 that is up.
const char* const Ipv6UnreachableOnLo =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
const char* const Ipv6UnreachableOnEth0 =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200201     eth0\n";

// Files written for one interface under sys/class/net. The texts keep their trailing newlines, so
// the reader has to cope with them.
struct Interface
{
    const char* name;
    const char* operstate; // nullptr: no file
    const char* flags;     // nullptr: no file
};

// connected is the answer expected from both hostHasRoute and Auto mode.
struct Case
{
    const char* what;
    std::optional<std::string> route; // none: no file
    // Follows the same rule as route: nullopt writes no file, while an empty string writes an
    // empty one.
    std::optional<std::string> ipv6Route;
    std::vector<Interface> interfaces;
    bool connected;
};

// Creates the parent folders first, so any path under the root can be written. A nullopt writes
// nothing, which leaves that file missing for the case.
void write(const fs::path& file, const std::optional<std::string>& text)
{
    if (!text)
        return;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << *text;
}

TEST(ConnectionState, AutoLooksForADefaultRouteThroughAnInterfaceThatIsUp)
{
    const std::string header = RouteHeader;
    // Notable rows: "dormant" does not count as up. A tunnel in operstate unknown is judged by its
    // flags alone (0x1091 counts, 0x1090 does not). With no sys/class/net files at all, a default
    // route is enough.
    const Case cases[] = {
        {"default via eth0, up", header + DefaultViaEth0, "", {{"eth0", "up\n", "0x1003\n"}}, true},
        {"default via eth0, down",
         header + DefaultViaEth0,
         "",
         {{"eth0", "down\n", "0x1002\n"}},
         false},
        {"default via eth0, dormant",
         header + DefaultViaEth0,
         "",
         {{"eth0", "dormant\n", "0x1003\n"}},
         false},
        {"only a subnet route", header + SubnetOnEth0, "", {{"eth0", "up\n", "0x1003\n"}}, false},
        {"default route not up", header + DefaultDown, "", {{"eth0", "up\n", "0x1003\n"}}, false},
        {"default via loopback", header + DefaultViaLo, "", {{"lo", "unknown\n", "0x9\n"}}, false},
        {"tunnel in state unknown, up",
         header + DefaultViaTun,
         "",
         {{"tun0", "unknown\n", "0x1091\n"}},
         true},
        {"tunnel in state unknown, down",
         header + DefaultViaTun,
         "",
         {{"tun0", "unknown\n", "0x1090\n"}},
         false},
        {"no /sys at all", header + DefaultViaEth0, "", {}, true},
        {"IPv6 default only", header, Ipv6DefaultViaWlan, {{"wlan0", "up\n", "0x1003\n"}}, true},
        {"IPv6 unreachable entries",
         header,
         std::string(Ipv6UnreachableOnLo) + Ipv6UnreachableOnEth0,
         {{"eth0", "up\n", "0x1003\n"}},
         false},
        {"no route tables", std::nullopt, std::nullopt, {{"eth0", "up\n", "0x1003\n"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory for each case, so files from one case never reach the next.
        QTemporaryDir dir;
        const fs::path host(dir.path().toStdString());
        write(host / "proc/net/route", c.route);
        write(host / "proc/net/ipv6_route", c.ipv6Route);
        for (const Interface& i : c.interfaces) {
            for (const auto& [file, text] :
                 {std::pair{"operstate", i.operstate}, {"flags", i.flags}}) {
                if (text)
                    write(host / "sys/class/net" / i.name / file, std::string(text));
            }
        }
        // Constructed only after all of the case's files exist; each case gets its own instance
        // over its own root.
        const ConnectionState state(host);
        EXPECT_EQ(state.hostHasRoute(), c.connected);
        EXPECT_EQ(state.isConnected(ConnectionMode::Auto), c.connected);
        EXPECT_TRUE(state.isConnected(ConnectionMode::On));
        EXPECT_FALSE(state.isConnected(ConnectionMode::Off));
    }
}

} // namespace
