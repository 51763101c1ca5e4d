#include "config/RemoteText.h"

#include "com/ComError.h"
#include "machine/Debug.h"
#include "net/HttpRequest.h"
#include "ui/MessageBox.h"

namespace zrv::setup {
namespace {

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
            return {request.responseText(), request.responseBody(), false, {}};
        if (status == 201 || status == 207)
            return {};
        const QString key = statusMessageKey(status);
        return {{},
                {},
                false,
                {{page + u'.' + key, words.getWord(key), MsgBox::OkOnly,
                  words.getWord(QStringLiteral("SysTrayAppTitle"))}}};
    } catch (const ComError& error) {
        trace(QStringLiteral("no text from the setup server: %1").arg(error.description()));
        if (error.number() != HttpRequest::SecureChannelError)
            return {{}, {}, true, {}};
        // The one failure that a user can act on, and must not overlook: say it.
        return {{},
                {},
                true,
                {{page + QStringLiteral(".untrustedService"),
                  QStringLiteral("The setup server cannot be trusted: %1").arg(error.description()),
                  MsgBox::OkOnly | MsgBox::Critical, QStringLiteral("Zorva Inside")}}};
    } catch (const std::exception& error) {
        trace(QStringLiteral("no text from the setup server: %1")
                  .arg(QString::fromUtf8(error.what())));
        return {{}, {}, true, {}};
    }
}

} // namespace zrv::setup
