#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace zrv {

// MIME-style Base64 of the setup program: "=" padding, lines of 76 symbols joined by
// CR LF. Decoding is lenient: a CR LF pair and "=" are dropped, any other character
// outside the alphabet (a lone CR or LF, a blank) counts as the symbol of value 0,
// and a lone trailing symbol is dropped. Text passes through the ANSI code page.
// Empty input gives empty output both ways.
class Base64Class
{
public:
    Base64Class();

    QString EncodeString(const QString& text) const;
    QString EncodeByteArray(const QByteArray& bytes) const;
    QByteArray DecodeToByteArray(const QString& encoded) const;
    QString DecodeToString(const QString& encoded) const;

private:
    std::array<std::uint8_t, 256> m_values{}; // symbol byte -> value, 0 outside the alphabet
};

} // namespace zrv
