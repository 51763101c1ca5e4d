// The Host header by which the service picks the part that answers a request. A host
// name it accepts must read back as itself.

#include "FuzzCheck.h"
#include "HostRouter.h"

#include <cstdint>

using namespace zrv::service;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const HostRouter router(zrv::ServiceProfile::defaults());
    const QByteArray header(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<QString> name = HostRouter::hostName(header)) {
        zrv::fuzz::require(HostRouter::hostName(name->toLatin1()) == name,
                           "a host name reads back as itself");
        router.classify(*name);
    }
    return 0;
}
