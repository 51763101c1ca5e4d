#pragma once

#include "DiskInformation.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>

// Connection state, disk and window readings, and the machine entropy behind the
// crypto service's salts. Stateless; call on the user-interface thread.
namespace zrv {

// The connection state of the machine; flags: 0x02 (a LAN connection) or 0.
bool isInternetConnected(std::uint16_t& flags);

// Only drive C (the machine's drive_c folder) has a volume. Another drive, or one
// that cannot be read, gives false quietly; an arithmetic error gives the warning box.
bool getDiskInformation(const QString& drive, DiskInformation& info);
bool hasExtendedDiskQuery();

// Milliseconds since boot as a signed 32-bit number, wrapping as the platform's does.
std::int32_t tickCount();
// Replaces the tick count's source (for tests); an empty source restores the system's.
using TickSource = std::function<std::int32_t()>;
void setTickSource(TickSource source);

// The digital root of the last five characters of the tick count's decimal text:
// 0 to 9, or a negative number when a wrapped count leaves a short text.
std::int32_t tickDigit();

// Top-level widgets of this process and all their child widgets: how many, and the
// sum of their handle values (a stable number per widget; no native window is made).
void countWindows(double& count, double& sum);

// The value's text without ".", ",", "E", "-", "+"; if that is not all digits, each
// non-digit character becomes the decimal text of its ANSI code. Errors: empty text.
QString toDigitText(const QVariant& value);

// value << count as a signed 32-bit result; a count outside 0..31 gives 0.
std::int32_t shiftLeft(std::int32_t value, std::int32_t count);

// A text of decimal digits that differs between machines and between moments.
QString machineEntropyText();

// A whole number from lower to upper, both included; re-seeded from
// machineEntropyText on every call. Not for secrets.
float randomBetween(float lower, float upper);

} // namespace zrv
