#include "config/AccountCheck.h"

#include "config/AccountCookie.h"
#include "config/DictionaryWord.h"
#include "config/WizardState.h"
#include "install/Installation.h"
#include "net/HttpRequest.h"
#include "ui/MessageBox.h"

#include <QUrl>

namespace zrv::setup {
namespace {

// The local part as one segment of a URL path: "/", "?", "#", "%", blanks and
// non-ASCII letters percent-encoded; letters, digits and RFC 3986 sub-delimiters kept.
QString folderSegment(const QString& localPart)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(localPart, "!$&'()*+,;=:@"));
}

void showMessage(const QString& key, int style)
{
    QString text;
    try {
        text = getWord(key);
    } catch (const std::exception& error) {
        // The pages load a dictionary before this one; should none be there, the key
        // still tells the user's helper which message it was.
        trace(QStringLiteral("account check: no text for %1: %2").arg(key, QString::fromUtf8(error.what())));
        text = key;
    }
    msgBox(text, style, QStringLiteral("Zorva Inside"), QStringLiteral("Frmsignup.") + key);
}

// Throws ComError when the request gets no answer.
void sendCheck(HttpRequest& request, const QString& emailAddress, const QString& password,
               const QString& baseUrl)
{
    const QString localPart = accountLocalPart(emailAddress);
    request.open(QStringLiteral("PROPFIND"), baseUrl + folderSegment(localPart), false, emailAddress,
                 password);
    request.setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("text/xml"));
    request.setRequestHeader(QStringLiteral("Depth"), QStringLiteral("0"));
    request.setRequestHeader(QStringLiteral("User-Agent"), QStringLiteral("Zorva-Addin Authentification"));
    request.setRequestHeader(QStringLiteral("Set-Cookie"),
                             QStringLiteral("WEBDAV_ID_") + localPart + QStringLiteral("=EMPTY"));
    request.send();
}

} // namespace

bool checkAccount(const QString& emailAddress, const QString& password, const QString& baseUrl)
{
    HttpRequest request;
    try {
        sendCheck(request, emailAddress, password, baseUrl);
    } catch (const std::exception& error) {
        Installation::instance().noteCause(
            QStringLiteral("the account check got no answer: %1").arg(QString::fromUtf8(error.what())));
        showMessage(QStringLiteral("connectionFailed"), MsgBox::Critical);
        return false;
    }
    const int status = request.status();
    trace(QStringLiteral("account check: status %1").arg(status));
    if (status == 201 || status == 404)
        return false;
    if (status == 207) {
        const auto fields = readAccountCookie(request.getResponseHeaders(QStringLiteral("Set-Cookie")),
                                              emailAddress);
        if (fields) {
            WizardState& state = WizardState::instance();
            state.country = fields->country;
            state.payingOption = fields->payingOption;
            return true;
        }
    }
    if (status != 207)
        Installation::instance().noteCause(QStringLiteral("the mail server answered the account check with status %1")
                                               .arg(status));
    else
        Installation::instance().noteCause(QStringLiteral("the mail server's answer carried no account cookie"));
    showMessage(QStringLiteral("msgBoxAccountNotFound"), MsgBox::OkOnly);
    return false;
}

} // namespace zrv::setup
