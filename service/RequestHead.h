#pragma once

#include "HttpLimits.h"

#include <QByteArrayView>

namespace zrv::service {

// What the first bytes of a connection say about its request head (the request
// line, the header fields and the empty line that ends them).
struct HeadCheck
{
    enum State { Incomplete, Complete, Refused };
    State state = Incomplete;
    int status = 0; // of a refusal: 400 (a NUL), 414 (target too long), 431 (head too large)
};

// Needs no more than limits.maxHeadBytes + 1 bytes to decide.
HeadCheck checkRequestHead(QByteArrayView received, const HttpLimits& limits);

} // namespace zrv::service
