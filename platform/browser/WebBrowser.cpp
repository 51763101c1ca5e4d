#include "browser/WebBrowser.h"

#include "browser/BrowserPage.h"
#include "machine/Debug.h"
#include "process/UserHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>
#include <utility>

namespace zrv {
namespace {

// Every document, also one reached by a link or in a frame, cancels its context menu
// and the start of a selection, in a script world the page cannot reach.
const char* const DocumentHandlers = R"(
(function () {
  function cancel(event) { event.preventDefault(); return false; }
  document.addEventListener('contextmenu', cancel, true);
  document.addEventListener('selectstart', cancel, true);
})();
)";

// A script text as a JavaScript string literal.
QString literal(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The run's own folder for whatever the engine writes: in the user's private runtime
// folder, never the host's temporary or home folder, nor the machine being installed.
// Made with the profile, so that a run without the browser makes none.
std::optional<QTemporaryDir>& privateFolder()
{
    static std::optional<QTemporaryDir> folder;
    return folder;
}

const QString PrivateFolderPrefix = QStringLiteral("zorva-browser-");

// The folders of runs that were killed before they could remove their own: each name
// carries its process's id, and a process that is gone needs its folder no longer.
void removeAbandonedFolders(const QString& parent)
{
    for (const QFileInfo& entry : QDir(parent).entryInfoList({PrivateFolderPrefix + u'*'},
                                                             QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 process = entry.fileName().section(u'-', 2, 2).toLongLong(&ok);
        if (ok && process > 0 && ::kill(pid_t(process), 0) != 0 && errno == ESRCH)
            QDir(entry.filePath()).removeRecursively();
    }
}

QString makePrivateFolder()
{
    const QString parent = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    removeAbandonedFolders(parent);
    privateFolder().emplace(parent + u'/' + PrivateFolderPrefix +
                            QString::number(QCoreApplication::applicationPid()) +
                            QStringLiteral("-XXXXXX"));
    return privateFolder()->path();
}

// One private profile for the process: nothing is kept on disk, nothing is cached.
// It lives as long as the process, since pages must go before it.
QWebEngineProfile* privateProfile()
{
    static QWebEngineProfile* profile = [] {
        const QString folder = makePrivateFolder();
        // The engine opens its certificate store below HOME, with no setting to put it
        // elsewhere; it must be pointed away before the engine starts.
        const QString home = folder + QStringLiteral("/home");
        QDir().mkpath(home);
        pointHomeAt(home);
        auto* made = new QWebEngineProfile();
        made->setDownloadPath(folder + QStringLiteral("/downloads"));
        made->setCachePath(folder + QStringLiteral("/cache"));
        made->setPersistentStoragePath(folder + QStringLiteral("/storage"));
        made->setHttpCacheType(QWebEngineProfile::NoCache);
        made->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QWebEngineScript handlers;
        handlers.setName(QStringLiteral("documentHandlers"));
        handlers.setSourceCode(QString::fromLatin1(DocumentHandlers));
        handlers.setInjectionPoint(QWebEngineScript::DocumentCreation);
        handlers.setWorldId(QWebEngineScript::ApplicationWorld);
        handlers.setRunsOnSubFrames(true);
        made->scripts()->insert(handlers);
        return made;
    }();
    return profile;
}

} // namespace

WebBrowser::WebBrowser(QWidget* parent) : QWidget(parent), m_view(new QWebEngineView(this))
{
    m_page = new BrowserPage(privateProfile(), m_view);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_page, &BrowserPage::certificateRefused, this, &WebBrowser::certificateRefused);
    connect(m_page, &BrowserPage::navigationRequested, this, [this](const QUrl& url, bool* cancel) {
        emit beforeNavigate(url, cancel);
        m_cancelled = *cancel;
    });
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
        m_loading = true;
        m_committed = false;
    });
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (!m_loading || m_committed || m_cancelled)
            return;
        m_committed = true;
        emit navigateComplete(url);
    });
    connect(m_page, &QWebEnginePage::loadProgress, this, [this](int progress) {
        if (!m_cancelled)
            emit progressChange(progress, 100);
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_loading = false;
        // A navigation the program cancelled ends here, on the page that stays.
        if (std::exchange(m_cancelled, false) && !ok)
            return;
        // A load that ends on the same address commits no new one; it still completed.
        if (!m_committed) {
            m_committed = true;
            emit navigateComplete(m_page->url());
        }
        emit documentComplete(m_page->url(), ok);
    });
}

WebBrowser::~WebBrowser() = default;

void WebBrowser::removePrivateFolder()
{
    if (privateFolder() && !privateFolder()->remove())
        trace(QStringLiteral("browser folder %1 not removed").arg(privateFolder()->path()));
}

void WebBrowser::navigate(const QUrl& url, const QString& headers)
{
    m_page->setNavigationHeaders(headers);
    m_page->load(url);
}

void WebBrowser::setHtml(const QString& html, const QUrl& baseUrl)
{
    m_page->setHtml(html, baseUrl);
}

void WebBrowser::goBack()
{
    // To the entry right before, as the program asks: the engine's own Back skips pages
    // that were left by a script rather than by the user, and a sign-up's pages are
    // all left so.
    QWebEngineHistory* history = m_page->history();
    if (history->canGoBack())
        history->goToItem(history->backItem());
}

bool WebBrowser::canGoBack() const
{
    return m_page->history()->canGoBack();
}

void WebBrowser::stop()
{
    m_page->triggerAction(QWebEnginePage::Stop);
}

QUrl WebBrowser::locationUrl() const
{
    return m_page->url();
}

void WebBrowser::runScript(const QString& script, ScriptAnswer answer)
{
    // An indirect eval runs the text as the page's own global code; a throw is caught
    // here, since the browser reports none.
    const QString wrapped =
        QStringLiteral(
            "(function () { try { var value = (0, eval)(%1);"
            " return { ok: true, value: (value === undefined || typeof value === 'object'"
            " && value !== null && !Array.isArray(value)) ? null : value }; }"
            " catch (e) { return { ok: false }; } })()")
            .arg(literal(script));
    runIn(QWebEngineScript::MainWorld, wrapped, [answer](bool ok, const QVariant& result) {
        const QVariantMap map = result.toMap();
        answer(ok && map.value(QStringLiteral("ok")).toBool(), map.value(QStringLiteral("value")));
    });
}

void WebBrowser::readElementValues(const QStringList& names,
                                   std::function<void(bool, const QMap<QString, QString>&)> answer)
{
    const QString script =
        QStringLiteral(
            "(function (names) { var found = {};"
            " names.forEach(function (name) {"
            "  var element = document.getElementsByName(name)[0] || document.getElementById(name);"
            "  if (element && element.value !== undefined && element.value !== null)"
            "   found[name] = String(element.value); });"
            " return found; })(%1)")
            .arg(QString::fromUtf8(
                QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact)));
    runIn(QWebEngineScript::ApplicationWorld, script, [answer](bool ok, const QVariant& result) {
        QMap<QString, QString> values;
        const QVariantMap found = result.toMap();
        for (auto it = found.begin(); it != found.end(); ++it)
            values.insert(it.key(), it.value().toString());
        answer(ok && result.isValid(), values);
    });
}

void WebBrowser::documentText(std::function<void(bool, const QString&)> answer)
{
    runIn(QWebEngineScript::ApplicationWorld,
          QStringLiteral("document.body ? document.body.innerText : ''"),
          [answer](bool ok, const QVariant& result) {
              answer(ok && result.isValid(), result.toString());
          });
}

void WebBrowser::runIn(quint32 world, const QString& script, ScriptAnswer answer)
{
    // The first of the result and the time-out answers; nothing answers for a browser
    // that has gone.
    auto pending = std::make_shared<ScriptAnswer>(std::move(answer));
    QPointer<WebBrowser> self(this);
    auto finish = [pending, self](bool ok, const QVariant& result) {
        if (!*pending || !self)
            return;
        const ScriptAnswer take = std::move(*pending);
        *pending = nullptr;
        take(ok, result);
    };
    QTimer::singleShot(m_scriptTimeoutMs, this, [finish] { finish(false, {}); });
    m_page->runJavaScript(script, world,
                          [finish](const QVariant& result) { finish(true, result); });
}

} // namespace zrv
