/*
 * Decodes an HTTP body to text by choosing an encoding in a fixed order. decodeText tries a
 * byte-order mark first, then the charset from the content type via charsetOf, then the XML
 * declaration via declaredEncoding. Any other named charset goes through viaIconv, and UTF-8 is
 * the fallback.
 */
#include "machine/TextDecoding.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>

namespace zrv {
namespace {

QByteArray charsetOf(const QByteArray& contentType)
{
    // Example: "text/html; Charset="ISO-8859-1"" captures ISO-8859-1; a content type without a
    // charset gives an empty array.
    static const QRegularExpression pattern(QStringLiteral(R"(;\s*charset\s*=\s*"?([^";\s]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(QString::fromLatin1(contentType)).captured(1).toLatin1();
}

QByteArray declaredEncoding(const QByteArray& body)
{
    if (!body.startsWith("<?xml"))
        return {};
    // The declaration is searched up to "?>", or in the first 200 bytes when it is never closed.
    const qsizetype end = body.indexOf("?>");
    static const QRegularExpression pattern(
        QStringLiteral(R"(\sencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    return pattern.match(QString::fromLatin1(body.left(end < 0 ? 200 : end)))
        .captured(1)
        .toLatin1();
}

// glibc's iconv knows every charset a server may name.
QString viaIconv(const QByteArray& body, const QByteArray& charset, bool& known)
{
    iconv_t cd = iconv_open("UTF-16LE", charset.constData());
    // iconv_open returns (iconv_t)-1 for a charset it cannot convert; known tells the caller to
    // fall back to UTF-8.
    known = cd != reinterpret_cast<iconv_t>(-1);
    if (!known)
        return {};
    QString result;
    char* in = const_cast<char*>(body.constData());
    size_t inLeft = static_cast<size_t>(body.size());
    char16_t chunk[1024];
    while (inLeft > 0) {
        char* out = reinterpret_cast<char*>(chunk);
        size_t outLeft = sizeof chunk;
        const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        result.append(QStringView(
            chunk, static_cast<qsizetype>((sizeof chunk - outLeft) / sizeof(char16_t))));
        // E2BIG only means the chunk is full: what was converted is appended and the loop goes on
        // with the rest of the input.
        if (rc != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // An invalid or truncated sequence: one replacement character per bad byte.
        result.append(QChar::ReplacementCharacter);
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    return result;
}

} // namespace

QString decodeText(const QByteArray& body, const QByteArray& contentType)
{
    // encodingForData finds a byte-order mark, and the decoder is given the encoding that mark
    // names.
    if (auto encoding = QStringConverter::encodingForData(body)) {
        QStringDecoder bomDecoder(*encoding);
        return bomDecoder.decode(body);
    }
    QByteArray charset = charsetOf(contentType);
    if (charset.isEmpty())
        charset = declaredEncoding(body);
    // UTF-8 skips iconv so that QString::fromUtf8 below decodes it.
    if (!charset.isEmpty() && charset.compare("UTF-8", Qt::CaseInsensitive) != 0) {
        bool known = false;
        const QString text = viaIconv(body, charset, known);
        if (known)
            return text;
    }
    return QString::fromUtf8(body);
}

} // namespace zrv
