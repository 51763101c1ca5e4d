/*
 * Checks LazyLibrary through processApi, which keeps one static LazyLibrary for each pair of
 * library and symbol names and fills a ProcessApi table from it on first use. Functions and
 * variables both resolve, and a second call gives the same table. A missing library or symbol
 * throws LibraryUnavailable naming it, with the same message on every call.
 */
#include "machine/LazyLibrary.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace zrv;

namespace {

struct ProcessApi
{
    decltype(&::getpid) pid;
    decltype(&::environ) environment; // a variable: its address
};

// Non-type template parameters of pointer type must name objects with static storage, hence the
// constexpr arrays below; each distinct pair instantiates its own static, so the failing cases
// never share a table with the working one.
template <const char* Soname, const char* PidSymbol> const ProcessApi& processApi()
{
    static LazyLibrary<ProcessApi> library(Soname,
                                           [](const LibrarySymbols& symbols, ProcessApi& api) {
                                               symbols(api.pid, PidSymbol);
                                               symbols(api.environment, "environ");
                                           });
    return library.api();
}

constexpr char C[] = "libc.so.6";
constexpr char Missing[] = "libzrv-missing.so.1";
constexpr char GetPid[] = "getpid";
constexpr char NoSuchFunction[] = "zrv_no_such_function";

// The reason a table cannot be had, the same on every call; empty when it can.
std::string unavailability(const ProcessApi& (*api)())
{
    std::string first;
    for (int call = 0; call < 2; ++call) {
        try {
            api();
            return {};
        } catch (const LibraryUnavailable& e) {
            // A second message unlike the first is returned as the failure text, which the prefix
            // check in the test then rejects.
            if (call == 1 && first != e.what())
                return "changed from \"" + first + "\" to \"" + e.what() + '"';
            first = e.what();
        }
    }
    return first;
}

} // namespace

TEST(LazyLibrary, ResolvesFunctionsAndVariables)
{
    const ProcessApi& api = processApi<C, GetPid>();
    EXPECT_EQ(api.pid(), ::getpid());
    EXPECT_EQ(*api.environment, ::environ);
    const ProcessApi& again = processApi<C, GetPid>();
    EXPECT_EQ(&again, &api);
}

TEST(LazyLibrary, NamesWhatIsMissing)
{
    const struct
    {
        const ProcessApi& (*api)();
        const char* named;
    } cases[] = {
        {processApi<Missing, GetPid>, "libzrv-missing.so.1 cannot be loaded: "},
        {processApi<C, NoSuchFunction>, "libc.so.6 has no zrv_no_such_function: "},
    };
    for (const auto& c : cases) {
        const std::string reason = unavailability(c.api);
        // rfind at position 0 is a prefix test; the size check also requires some reason after the
        // colon.
        EXPECT_EQ(reason.rfind(c.named, 0), 0u) << reason;
        EXPECT_GT(reason.size(), std::string(c.named).size()) << reason;
    }
}
