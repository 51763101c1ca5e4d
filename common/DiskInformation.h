#pragma once

#include <cstdint>

namespace zrv {

// Sizes of one volume as getDiskInformation reports them. The cluster figures belong
// to the old free-space query, which this system never needs: they stay 0.
struct DiskInformation
{
    std::uint32_t sectorsPerCluster = 0;
    std::uint32_t bytesPerSector = 0;
    std::uint32_t freeClusters = 0;
    std::uint32_t totalClusters = 0;
    std::int64_t freeBytes = 0;
    std::int64_t availableBytes = 0; // free bytes the calling user may use
    std::int64_t usedBytes = 0;
    std::int64_t totalBytes = 0;
};

} // namespace zrv
