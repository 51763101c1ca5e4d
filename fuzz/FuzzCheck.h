#pragma once

#include <cstdio>
#include <cstdlib>

namespace zrv::fuzz {

// A broken property is a crash, so that the fuzzer keeps the input that broke it.
inline void require(bool holds, const char* property)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

} // namespace zrv::fuzz
