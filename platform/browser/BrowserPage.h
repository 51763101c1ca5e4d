#pragma once

#include <QList>
#include <QPair>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>

namespace zrv {

class NavigationHeaders;

// The browser's page: reports top-level navigations before they start, adds the
// browser's headers to them, and keeps the page's dialogs silent. A certificate that
// the engine's own store does not know is accepted only when its chain verifies, for
// the host, against the machine's trusted roots (as libcurl's transfers are).
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT

public:
    BrowserPage(QWebEngineProfile* profile, QObject* parent);

    // "Name: value" lines separated by CR LF; they go with every top-level navigation.
    void setNavigationHeaders(const QString& headers);

signals:
    void navigationRequested(const QUrl& url, bool* cancel);
    // A server whose certificate the machine does not trust; the page was not loaded.
    void certificateRefused(const QUrl& url, const QString& reason);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;

private:
    void checkCertificate(QWebEngineCertificateError error);

    NavigationHeaders* m_headers;
};

} // namespace zrv
