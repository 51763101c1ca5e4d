/*
 * GoogleTest shows a failing QString as its text in quotes, not as bytes.
 */
#include "QtPrinters.h"

QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
