#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

namespace zrv {

// The registry helpers of the wizard and the update engine, over the registry of
// Machine::current(). Names and texts pass through the ANSI code page, one byte per
// character. A variant holds text (QString), a 32-bit number (int), a double or a
// bool; an invalid QVariant is Empty.

// Creates (or opens) the key; reports nothing. Returns Empty.
QVariant createKey(std::uint32_t root, const QString& path);

// Writes data as REG_DWORD when it reads as a number (rounded half to even), else as
// REG_SZ with the surrounding spaces removed. A number beyond 32 bits throws
// ComError(Overflow) after the key has been created; nothing else is reported.
void setKeyValue(std::uint32_t root, const QString& path, const QString& name,
                 const QVariant& data);
// The same write, with the registry's status returned instead of left unreported.
long writeKeyValue(std::uint32_t root, const QString& path, const QString& name,
                   const QVariant& data);

// Text (embedded zeros kept, one final zero removed) or number; Empty when the key or
// value is missing or of another type. Never throws.
QVariant readKeyValue(std::uint32_t& root, const QString& path, QString& name);

// Text up to its first zero, or number; empty text when missing or of another type.
QVariant getKeyValue(std::uint32_t root, const QString& path, const QString& name);

// A key opened by readKeyValue; an empty one stands for a failed open. Whether the key
// exists shows when it is queried (ERROR_FILE_NOT_FOUND).
struct OpenKey
{
    std::uint32_t root = 0;
    QString path;
    bool isOpen() const { return root != 0; }
};

// readKeyValue's query: the registry status (0 for success, -1 for a type it does not
// read); value stays Empty unless the query succeeds.
long queryOpenKeyValue(const OpenKey& key, const QString& name, QVariant& value);

} // namespace zrv
