#pragma once

#include <QString>

namespace zrv::setup {

// Proves the account with one authenticated PROPFIND of its folder under baseUrl
// ("http://webdav.DOMAIN/"). On success (207 with the account cookie) sets the wizard
// state's country and paying option and returns true. 201 and 404 return false
// silently; any other answer, a 207 without a usable cookie, or no answer at all
// shows a message (ids "Frmsignup.<dictionary key>") and returns false. The password
// only answers the server's challenge.
bool checkAccount(const QString& emailAddress, const QString& password, const QString& baseUrl);

} // namespace zrv::setup
