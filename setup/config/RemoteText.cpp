/*
 * Performs a GET of the setup server and turns the outcome into a FetchedText. A 200 gives the
 * body, 201 and 207 give an empty success, and other statuses give a message worded by
 * statusMessage. Exceptions give a failure, with a message only for an untrusted certificate. The
 * asking page shows the messages; nothing here shows them.
 */
#include "config/RemoteText.h"

#include "com/ComError.h"
#include "config/BrandProfile.h"
#include "config/StartTexts.h"
#include "install/Installation.h"
#include "machine/Debug.h"
#include "net/HttpRequest.h"
#include "ui/MessageBox.h"

namespace zrv::setup {
namespace {

// 401 and 404 have their own dictionary keys; any other status, 5xx included, is worded as an
// account not found.
QString statusMessageKey(int status)
{
    switch (status) {
    case 401:
        return QStringLiteral("msgBoxServerNotFound");
    case 404:
        return QStringLiteral("msgBoxFileNotFound");
    default:
        return QStringLiteral("msgBoxAccountNotFound");
    }
}

// A failing status worded by the dictionary. Without one, only the server's own
// failure can still be told, in the install's language; any other status throws.
FetchedText statusMessage(int status, const WizardLanguage& words, const QString& page)
{
    const QString key = statusMessageKey(status);
    try {
        return {{},
                {},
                false,
                {{page + u'.' + key, words.getWord(key), MsgBox::OkOnly,
                  words.getWord(QStringLiteral("SysTrayAppTitle"))}},
                false};
    } catch (const ComError&) {
        // getWord throws when no dictionary is loaded. Below 500, the error is rethrown to
        // fetchText's ComError handler, which traces it, so only a 5xx status reaches the
        // server-failure message below.
        if (status < 500)
            throw;
    }
    return {{},
            {},
            true,
            {{page + QStringLiteral(".serverFailure"), serverFailureText(words.language),
              MsgBox::OkOnly | MsgBox::Critical, brandProfileOf(words.language).windowTitle}},
            true};
}

} // namespace

FetchedText fetchText(const QString& url, const WizardLanguage& words, const QString& page)
{
    try {
        // The request object's connect and stall limits bound the wait.
        HttpRequest request;
        request.open(QStringLiteral("GET"), url);
        request.send();
        const int status = request.status();
        if (status == 200)
            return {request.responseText(), request.responseBody(), false, {}, false};
        // Returns a default FetchedText: empty text, failed false and no message, so the caller
        // sees an answer with nothing in it.
        if (status == 201 || status == 207)
            return {};
        // The cause is noted before the message is worded, whether or not a dictionary is loaded.
        Installation::instance().noteCause(
            QStringLiteral("the setup server answered %1 with HTTP status %2")
                .arg(url)
                .arg(status));
        return statusMessage(status, words, page);
    } catch (const ComError& error) {
        trace(QStringLiteral("no text from the setup server: %1").arg(error.description()));
        if (error.number() != HttpRequest::SecureChannelError)
            return {{}, {}, true, {}, false};
        // The one failure that a user can act on, and must not overlook: say it.
        return {{},
                {},
                true,
                {{page + QStringLiteral(".untrustedService"),
                  QStringLiteral("The setup server cannot be trusted: %1").arg(error.description()),
                  MsgBox::OkOnly | MsgBox::Critical, QStringLiteral("Zorva Inside")}},
                false};
    } catch (const std::exception& error) {
        trace(QStringLiteral("no text from the setup server: %1")
                  .arg(QString::fromUtf8(error.what())));
        return {{}, {}, true, {}, false};
    }
}

} // namespace zrv::setup
