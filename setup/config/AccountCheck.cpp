/*
 * Proves an account for the setup wizard by sending one authenticated PROPFIND of the account's
 * folder and reading the answer. A 207 with a readable account cookie yields the country and
 * paying option. A 201 or 404 ends without a message. Every other outcome records a cause with the
 * installation and returns a message worded from the dictionary.
 */
#include "config/AccountCheck.h"

#include "config/AccountCookie.h"
#include "install/Installation.h"
#include "machine/Debug.h"
#include "net/HttpRequest.h"
#include "ui/MessageBox.h"

#include <QUrl>

namespace zrv::setup {
namespace {

// The local part as one segment of a URL path: "/", "?", "#", "%", blanks and
// non-ASCII letters percent-encoded; letters, digits and RFC 3986 sub-delimiters kept.
QString folderSegment(const QString& localPart)
{
    // "a/b c" becomes "a%2Fb%20c", while "jo+x" keeps its "+".
    return QString::fromLatin1(QUrl::toPercentEncoding(localPart, "!$&'()*+,;=:@"));
}

Message worded(const WizardLanguage& words, const QString& key, int style)
{
    QString text;
    try {
        // getWord may throw; the message then carries the bare key as its text.
        text = words.getWord(key);
    } catch (const std::exception& error) {
        // The pages load a dictionary before this one; should none be there, the key
        // still tells the user's helper which message it was.
        trace(QStringLiteral("account check: no text for %1: %2")
                  .arg(key, QString::fromUtf8(error.what())));
        text = key;
    }
    return {QStringLiteral("Frmsignup.") + key, text, style, QStringLiteral("Zorva Inside")};
}

// Throws ComError when the request gets no answer.
void sendCheck(HttpRequest& request, const QString& emailAddress, const QString& password,
               const QString& baseUrl)
{
    const QString localPart = accountLocalPart(emailAddress);
    // The whole address is the user name while the path holds only the local part, matching the
    // WebDAV host, which checks the password for the full address and compares the folder with the
    // local part.
    request.open(QStringLiteral("PROPFIND"), baseUrl + folderSegment(localPart), false,
                 emailAddress, password);
    request.setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("text/xml"));
    // Depth 0 asks about the folder itself and not its members.
    request.setRequestHeader(QStringLiteral("Depth"), QStringLiteral("0"));
    request.setRequestHeader(QStringLiteral("User-Agent"),
                             QStringLiteral("Zorva-Addin Authentification"));
    request.setRequestHeader(QStringLiteral("Set-Cookie"),
                             QStringLiteral("WEBDAV_ID_") + localPart + QStringLiteral("=EMPTY"));
    request.send();
}

} // namespace

AccountCheckResult checkAccount(const QString& emailAddress, const QString& password,
                                const QString& baseUrl, const WizardLanguage& words)
{
    HttpRequest request;
    try {
        // Any std::exception from sending, not only ComError, becomes the connection-failed
        // message, and the status is never read.
        sendCheck(request, emailAddress, password, baseUrl);
    } catch (const std::exception& error) {
        Installation::instance().noteCause(QStringLiteral("the account check got no answer: %1")
                                               .arg(QString::fromUtf8(error.what())));
        return {
            false, {}, 0, {worded(words, QStringLiteral("connectionFailed"), MsgBox::Critical)}};
    }
    const int status = request.status();
    trace(QStringLiteral("account check: status %1").arg(status));
    // Returning {} means not proven and no messages, so the page shows nothing for these answers.
    if (status == 201 || status == 404)
        return {};
    // A 207 whose cookie cannot be read falls through and gets the same not-found message as a
    // wrong status, though it records a different cause.
    if (status == 207) {
        const auto fields = readAccountCookie(
            request.getResponseHeaders(QStringLiteral("Set-Cookie")), emailAddress);
        if (fields)
            return {true, fields->country, fields->payingOption, {}};
    }
    if (status != 207)
        Installation::instance().noteCause(
            QStringLiteral("the mail server answered the account check with status %1")
                .arg(status));
    else
        Installation::instance().noteCause(
            QStringLiteral("the mail server's answer carried no account cookie"));
    return {false, {}, 0, {worded(words, QStringLiteral("msgBoxAccountNotFound"), MsgBox::OkOnly)}};
}

} // namespace zrv::setup
