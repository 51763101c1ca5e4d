#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace zrv::ansi {

// The system's ANSI code page (Windows-1252): one byte per character.
// Characters outside it become '?', as the platform's default character.
QByteArray fromUnicode(const QString& text);
QString toUnicode(const QByteArray& bytes);

unsigned char codeOf(QChar c);
QChar charOf(unsigned char code);

} // namespace zrv::ansi
