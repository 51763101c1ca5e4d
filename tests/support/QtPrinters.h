#pragma once

#include <QString>
#include <ostream>

// GoogleTest finds these by argument-dependent lookup, so they live in Qt's namespace.
QT_BEGIN_NAMESPACE
// A QString in a failure message: its text in quotes.
void PrintTo(const QString& text, std::ostream* out);
QT_END_NAMESPACE
