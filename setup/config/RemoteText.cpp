#include "config/RemoteText.h"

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
            return {request.responseText(), false, {}};
        if (status == 201 || status == 207)
            return {};
        const QString key = statusMessageKey(status);
        return {{},
                false,
                {{page + u'.' + key, words.getWord(key), MsgBox::OkOnly,
                  words.getWord(QStringLiteral("SysTrayAppTitle"))}}};
    } catch (const std::exception& error) {
        trace(QStringLiteral("no text from the setup server: %1")
                  .arg(QString::fromUtf8(error.what())));
        return {{}, true, {}};
    }
}

} // namespace zrv::setup
