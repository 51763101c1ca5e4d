#pragma once

#include "config/Message.h"
#include "config/WizardLanguage.h"

#include <QString>

namespace zrv::setup {

// What a GET of the setup server gave.
struct FetchedText
{
    QString text;    // the body of a 200 answer; empty for any other
    QByteArray body; // the same body's bytes, as they came
    // No answer to act on: the server could not be reached or cut the answer short, the
    // request timed out, or a status message could not be worded (no dictionary).
    bool failed = false;
    Messages messages;
    // The server failed (a 5xx status) before a dictionary was loaded: messages tell it
    // in the install's language, and nothing more needs saying.
    bool serverFailure = false;
};

// GET of url without credentials. A 201 or 207 answer gives empty text silently; a
// 401, 404 or other failing status gives empty text and the dictionary's message
// (titled with its "SysTrayAppTitle") under the id page + "." + the message's key,
// and notes the status and the URL as the cause. With no dictionary loaded, a 5xx
// status fails with the message page + ".serverFailure" in the install's language;
// any other fails silently. A server whose certificate the machine does not trust
// fails with the message page + ".untrustedService", which names the host.
FetchedText fetchText(const QString& url, const WizardLanguage& words, const QString& page);

} // namespace zrv::setup
