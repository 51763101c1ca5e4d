#include "service/RequestHead.h"

namespace zrv::service {

namespace {

// Method, blanks, version and line end around the target.
constexpr qsizetype RequestLineSlack = 64;

// The part of a request line between its first and last blank.
QByteArrayView target(QByteArrayView line)
{
    const qsizetype first = line.indexOf(' ');
    if (first < 0)
        return {};
    const qsizetype last = line.lastIndexOf(' ');
    return last > first ? line.sliced(first + 1, last - first - 1) : line.sliced(first + 1);
}

// Where the empty line that ends the head begins, searching from the end of the
// request line; -1 while it has not arrived.
qsizetype emptyLine(QByteArrayView received, qsizetype lineEnd)
{
    for (qsizetype i = lineEnd; i >= 0 && i + 1 < received.size(); i = received.indexOf('\n', i + 1)) {
        if (received[i + 1] == '\n')
            return i + 1;
        if (received[i + 1] == '\r' && i + 2 < received.size() && received[i + 2] == '\n')
            return i + 1;
    }
    return -1;
}

HeadCheck refused(int status)
{
    return {HeadCheck::Refused, status};
}

} // namespace

HeadCheck checkRequestHead(QByteArrayView received, const HttpLimits& limits)
{
    const qsizetype lineEnd = received.indexOf('\n');
    const qsizetype end = lineEnd < 0 ? -1 : emptyLine(received, lineEnd);
    const QByteArrayView head = end < 0 ? received : received.first(end);
    if (head.contains('\0'))
        return refused(400);
    if (lineEnd < 0) {
        const qsizetype longest = qMin(limits.maxTargetBytes + RequestLineSlack, limits.maxHeadBytes);
        return received.size() > longest ? refused(414) : HeadCheck{};
    }
    if (target(received.first(lineEnd)).size() > limits.maxTargetBytes)
        return refused(414);
    const qsizetype fields = head.sliced(lineEnd + 1).count('\n');
    if (head.size() > limits.maxHeadBytes || fields > limits.maxHeaderFields)
        return refused(431);
    return end < 0 ? HeadCheck{} : HeadCheck{HeadCheck::Complete};
}

} // namespace zrv::service
