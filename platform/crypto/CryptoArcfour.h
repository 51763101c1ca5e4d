#pragma once

#include <QByteArray>

namespace zrv::crypt {

// The published RC4 stream cipher keyed with raw bytes, for callers that bring their
// own key instead of deriving one from a hash. A key longer than 256 bytes is cut to
// 256, where the key schedule stops reading it. Encryption and decryption are one call.
// Throws std::invalid_argument for an empty key.
QByteArray arcfour(const QByteArray& key, const QByteArray& data);

} // namespace zrv::crypt
