#include "browser/BrowserPage.h"

#include "browser/NavigationHeaders.h"
#include "machine/Debug.h"
#include "machine/Machine.h"
#include "net/TrustedRoots.h"

#include <QSslCertificate>

namespace zrv {

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), m_headers(new NavigationHeaders(this))
{
    setUrlRequestInterceptor(m_headers);
    connect(this, &QWebEnginePage::certificateError, this, &BrowserPage::checkCertificate);
}

void BrowserPage::checkCertificate(QWebEngineCertificateError error)
{
    QList<QByteArray> chain;
    for (const QSslCertificate& certificate : error.certificateChain())
        chain << certificate.toDer();
    QString refusal;
    try {
        refusal = TrustedRoots::refusal(Machine::current(), chain, error.url().host());
    } catch (const std::exception& e) {
        refusal = QString::fromUtf8(e.what());
    }
    if (refusal.isEmpty() && error.isOverridable()) {
        error.acceptCertificate();
        return;
    }
    if (refusal.isEmpty())
        refusal = QStringLiteral("the certificate of %1 is refused: %2")
                      .arg(error.url().host(), error.description());
    trace(QStringLiteral("browser: %1").arg(refusal));
    error.rejectCertificate();
    emit certificateRefused(error.url(), refusal);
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
