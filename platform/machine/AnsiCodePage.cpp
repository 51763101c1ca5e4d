/*
 * Builds, once on first use, a pair of Windows-1252 tables by running each of the 256 bytes
 * through iconv. Text is then converted one unit at a time through these tables. toUnicode maps
 * bytes by array index; fromUnicode looks each UTF-16 unit up in a hash map and writes '?' where
 * no byte maps to it.
 */
#include "machine/AnsiCodePage.h"

#include <array>
#include <iconv.h>
#include <unordered_map>

namespace zrv::ansi {
namespace {

struct Table
{
    std::array<char16_t, 256> toUnicode{};
    std::unordered_map<char16_t, unsigned char> fromUnicode;

    Table()
    {
        // If iconv cannot open the conversion, every byte maps to the code point of the same
        // value.
        iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
        for (int b = 0; b < 256; ++b) {
            // The five bytes Windows-1252 leaves undefined map to the C1 control of the same
            // value, as the platform's conversion does, so every byte survives a round trip.
            char16_t out = static_cast<char16_t>(b);
            if (cd != reinterpret_cast<iconv_t>(-1)) {
                char in = static_cast<char>(b);
                char* inp = &in;
                size_t inLeft = 1;
                char16_t buf = 0;
                char* outp = reinterpret_cast<char*>(&buf);
                size_t outLeft = sizeof buf;
                // A conversion counts only when it consumed the byte and filled exactly one UTF-16
                // unit; otherwise the byte keeps its own value.
                if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) &&
                    outLeft == 0)
                    out = buf;
                // This call resets the converter's shift state, so each byte is converted on its
                // own.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
            toUnicode[b] = out;
            // emplace keeps an existing entry, so if two bytes ever gave the same character, the
            // lower byte would be the one written back.
            fromUnicode.emplace(out, static_cast<unsigned char>(b));
        }
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};

const Table& table()
{
    static const Table t;
    return t;
}

} // namespace

unsigned char codeOf(QChar c)
{
    const auto& map = table().fromUnicode;
    auto it = map.find(c.unicode());
    return it == map.end() ? static_cast<unsigned char>('?') : it->second;
}

QChar charOf(unsigned char code)
{
    return QChar(table().toUnicode[code]);
}

QByteArray fromUnicode(const QString& text)
{
    // The output has one byte per UTF-16 unit, so a character outside the basic plane becomes two
    // '?' bytes.
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(codeOf(text[i]));
    return out;
}

QString toUnicode(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = charOf(static_cast<unsigned char>(bytes[i]));
    return out;
}

} // namespace zrv::ansi
