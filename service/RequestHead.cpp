#include "RequestHead.h"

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

// The length of the head with the empty line that ends it, searching from the
// end of the request line; -1 while that line has not arrived.
qsizetype headLength(QByteArrayView received, qsizetype lineEnd)
{
    for (qsizetype i = lineEnd; i >= 0; i = received.indexOf('\n', i + 1)) {
        const QByteArrayView next = received.sliced(i + 1);
        if (next.startsWith("\n"))
            return i + 2;
        if (next.startsWith("\r\n"))
            return i + 3;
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
    const qsizetype length = lineEnd < 0 ? -1 : headLength(received, lineEnd);
    const QByteArrayView head = length < 0 ? received : received.first(length);
    if (head.contains('\0'))
        return refused(400);
    if (lineEnd < 0) {
        const qsizetype longest =
            qMin(limits.maxTargetBytes + RequestLineSlack, limits.maxHeadBytes);
        return received.size() > longest ? refused(414) : HeadCheck{};
    }
    if (target(received.first(lineEnd)).size() > limits.maxTargetBytes)
        return refused(414);
    // Every line ends with a line feed: the request line, each field, the empty line.
    const qsizetype fields = head.count('\n') - 1 - (length < 0 ? 0 : 1);
    if (head.size() > limits.maxHeadBytes || fields > limits.maxHeaderFields)
        return refused(431);
    return length < 0 ? HeadCheck{} : HeadCheck{HeadCheck::Complete};
}

} // namespace zrv::service
