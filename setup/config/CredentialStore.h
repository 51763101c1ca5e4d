#pragma once

namespace zrv::setup {

// Writes the account's address and password as credential texts, then the account's
// servers and type, under the product's key. With an empty address or password it shows
// the dictionary's "msgEmailError", writes nothing and answers false.
bool storeCredentials();

} // namespace zrv::setup
