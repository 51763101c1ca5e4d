#pragma once

#include <QString>

namespace zrv::setup {

// The stored form of the account's address and password: unpadded Base64 of a
// 16-character session key and the text enciphered with it, the whole enciphered with
// machineKey(). A text of n characters gives the symbols of 16 + n bytes. The session
// key is new for every call, so one text never gives the same credential text twice.
QString protectCredential(const QString& plainText);

// The plain text back, on the machine that protected it. A credential text of another
// machine gives other characters, as nothing can tell; one too short to hold a session
// key gives the empty text.
QString revealCredential(const QString& credentialText);

} // namespace zrv::setup
