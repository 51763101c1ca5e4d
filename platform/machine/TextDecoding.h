#pragma once

#include <QByteArray>
#include <QString>

namespace zrv {

// Text of an HTTP body: a byte-order mark wins, then the charset of contentType,
// then the encoding an XML declaration at the start names, then UTF-8. Bytes the
// encoding cannot read become U+FFFD; an unknown charset reads as UTF-8.
QString decodeText(const QByteArray& body, const QByteArray& contentType);

} // namespace zrv
