#pragma once

#include <QString>

namespace zrv::setup {

// The key of the stored credentials, bound to this machine: the computer name, the
// product id, the registered owner and the Windows version from the registry, then the
// profile's two fixed texts (Crypto/CredentialKeyShort, Crypto/CredentialKeyLong). A
// value that cannot be read adds nothing. The three Windows values are asked for under
// "\SOFTWARE\Microsoft\Windows NT\CurrentVersion", leading backslash included; the
// registry refuses that path as the system does, so they add nothing either, and every
// reader of the credentials must derive the key the same way. A secret: never traced.
QString machineKey();

} // namespace zrv::setup
