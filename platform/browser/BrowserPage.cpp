#include "browser/BrowserPage.h"

#include "browser/NavigationHeaders.h"

namespace zrv {

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), m_headers(new NavigationHeaders(this))
{
    setUrlRequestInterceptor(m_headers);
}

void BrowserPage::setNavigationHeaders(const QString& headers)
{
    m_headers->setHeaders(headers);
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    bool cancel = false;
    if (isMainFrame)
        emit navigationRequested(url, &cancel);
    return !cancel;
}

void BrowserPage::javaScriptAlert(const QUrl&, const QString&) {}

bool BrowserPage::javaScriptConfirm(const QUrl&, const QString&)
{
    return false;
}

bool BrowserPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
    return false;
}

// The pages' own messages are theirs; they may hold what the user typed.
void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                           const QString&)
{
}

} // namespace zrv
