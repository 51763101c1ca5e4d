#pragma once

#include <QString>

namespace zrv {

// First stage of a dictionary text: "&nbsp;", "&quot;", "&amp;", "&lt;", "&gt;" and
// decimal references "&#233;" (a character of the ANSI code page); every other
// separator is dropped. Throws ComError for a numeric reference that is not a
// number from 0 to 255.
QString decodeEntities(const QString& text, QChar separator);

// Second stage: the HTML Latin-1 names of the fixed replacement table, row by row,
// each row seeing the result of the rows before it. Changes text and returns it.
QString& decodeNamedEntities(QString& text);

// Both stages with the line breaks between them: the text getWord answers.
QString decodeDictionaryText(const QString& text);

} // namespace zrv
