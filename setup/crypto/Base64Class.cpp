/*
 * Encodes with Qt's Base64 and wraps the result into CR LF-separated lines. Decodes with its own
 * lookup table, packing six bits per symbol into 24-bit groups and emitting three bytes for every
 * four symbols.
 */
#include "Base64Class.h"

#include "machine/AnsiCodePage.h"

namespace zrv {
namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr qsizetype LineSymbols = 76;

} // namespace

Base64Class::Base64Class()
{
    // Gives each alphabet symbol its index, 'A' 0 through '/' 63; every other byte keeps the 0 of
    // value-initialisation.
    for (std::uint8_t i = 0; i < 64; ++i)
        m_values[static_cast<unsigned char>(Alphabet[i])] = i;
}

QString Base64Class::EncodeString(const QString& text) const
{
    return EncodeByteArray(ansi::fromUnicode(text));
}

QString Base64Class::EncodeByteArray(const QByteArray& bytes) const
{
    const QByteArray symbols = bytes.toBase64();
    QString out;
    // Reserves room for the symbols plus two characters per full line; for example, 152 symbols
    // reserve 156.
    out.reserve(symbols.size() + symbols.size() / LineSymbols * 2);
    for (qsizetype i = 0; i < symbols.size(); i += LineSymbols) {
        if (i > 0)
            out += QLatin1String("\r\n");
        out += QLatin1String(symbols.mid(i, LineSymbols));
    }
    return out;
}

QByteArray Base64Class::DecodeToByteArray(const QString& encoded) const
{
    QString text = encoded;
    text.remove(QLatin1String("\r\n"));
    text.remove(QLatin1Char('='));
    const QByteArray symbols = ansi::fromUnicode(text);

    QByteArray out;
    out.reserve(symbols.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int held = 0;
    for (char symbol : symbols) {
        group = group << 6 | m_values[static_cast<unsigned char>(symbol)];
        if (++held == 4) {
            out += static_cast<char>(group >> 16);
            out += static_cast<char>(group >> 8);
            out += static_cast<char>(group);
            group = 0;
            held = 0;
        }
    }
    // Leftover symbols: two carry 12 bits, which make one byte. For example, "QQ" gives group
    // 16<<6|16 = 1040, and 1040>>4 = 65, 'A'. Three carry 18 bits, which make two bytes. A single
    // symbol is dropped.
    if (held == 2) {
        out += static_cast<char>(group >> 4);
    } else if (held == 3) {
        out += static_cast<char>(group >> 10);
        out += static_cast<char>(group >> 2);
    }
    return out;
}

QString Base64Class::DecodeToString(const QString& encoded) const
{
    return ansi::toUnicode(DecodeToByteArray(encoded));
}

} // namespace zrv
