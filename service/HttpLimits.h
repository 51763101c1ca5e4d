#pragma once

#include <QtGlobal>
#include <chrono>

namespace zrv::service {

// What one client may take of the HTTP server.
struct HttpLimits
{
    int maxConnections = 1000; // requests being read or answered at once
    // Connections still sending their request head; beyond this the oldest gives way.
    int maxWaiting = 1000;
    // For the whole request head, however steadily it trickles in.
    std::chrono::milliseconds headTimeout{10000};
    // Between reads of a body and between writes of an answer.
    unsigned idleTimeoutSeconds = 30;
    qsizetype maxTargetBytes = 8 * 1024;
    qsizetype maxHeadBytes = 16 * 1024; // with the empty line that ends it
    int maxHeaderFields = 100;
    qsizetype maxBodyBytes = 64 * 1024;
};

} // namespace zrv::service
