#pragma once

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

class QWebEngineView;

namespace zrv {

class BrowserPage;

// The embedded browser: a Qt WebEngine view on a private, off-the-record profile
// without an HTTP cache, whose downloads and storage, if a page makes any, go to a
// private folder of the run in the user's runtime folder ($XDG_RUNTIME_DIR), removed when
// the program ends (or, after a kill, by the next run that starts the browser). Pages get no
// channel into the program; their dialogs are suppressed and, on every document including those
// reached by a link, their context menu and text selection are off. Everything it reports about a
// document is asynchronous: the answer arrives through a callback on the user-interface thread, at
// the latest when the script time-out has passed.
class WebBrowser : public QWidget
{
    Q_OBJECT

public:
    // An answer from the page: ok false when the page had no document, the script
    // threw, or nothing came back within the time-out.
    using ScriptAnswer = std::function<void(bool ok, const QVariant& result)>;

    static constexpr int DefaultScriptTimeoutMs = 15000;

    explicit WebBrowser(QWidget* parent = nullptr);
    ~WebBrowser() override;

    // Removes the run's private folder, for a program that leaves without running its
    // static destructors.
    static void removePrivateFolder();

    // Navigates to the URL. The headers ("Name: value" lines separated by CR LF) go with
    // this navigation's request and with every later top-level navigation of the
    // browser until the next call; blanks around a name and a value are dropped.
    void navigate(const QUrl& url, const QString& headers = {});
    // Shows a document given as markup; relative addresses resolve against baseUrl.
    void setHtml(const QString& html, const QUrl& baseUrl);
    void goBack();
    bool canGoBack() const;
    void stop();
    // The current document's address.
    QUrl locationUrl() const;
    bool isLoading() const { return m_loading; }

    // Runs the script in the page's own script world (its functions and forms are
    // reachable); the result is the value of the script's last expression.
    void runScript(const QString& script, ScriptAnswer answer);
    // The values of the document's elements named (or identified) so, for those that
    // exist; the answer's map leaves the missing ones out.
    void
    readElementValues(const QStringList& names,
                      std::function<void(bool ok, const QMap<QString, QString>& values)> answer);
    // The visible text of the document's body, line breaks as LF.
    void documentText(std::function<void(bool ok, const QString& text)> answer);

    void setScriptTimeout(int milliseconds) { m_scriptTimeoutMs = milliseconds; }

    QWebEngineView* view() const { return m_view; }

signals:
    // A top-level navigation is about to start; setting *cancel keeps the current page.
    void beforeNavigate(const QUrl& url, bool* cancel);
    // The new document has replaced the old one (its address is known).
    void navigateComplete(const QUrl& url);
    // The document and its resources have loaded (ok false for a failed load, which
    // shows the browser's own error document).
    void documentComplete(const QUrl& url, bool ok);
    void progressChange(int progress, int progressMax);
    // The server's certificate was refused (reason names the host); the page shows the
    // browser's error document.
    void certificateRefused(const QUrl& url, const QString& reason);

private:
    // Runs a script in a script world; the answer comes once, from the page or the
    // time-out.
    void runIn(quint32 world, const QString& script, ScriptAnswer answer);

    QWebEngineView* m_view;
    BrowserPage* m_page;
    int m_scriptTimeoutMs = DefaultScriptTimeoutMs;
    bool m_loading = false;
    bool m_committed = false;
    bool m_cancelled = false;
};

} // namespace zrv
