/*
 * Checks that the web engine keeps its certificate store out of the user's home folder while the
 * program still finds that home. HOME and XDG_RUNTIME_DIR are pointed at temporary folders before
 * the application starts. A page is then loaded over HTTPS with a certificate that chains to a
 * root added to the test machine. Afterwards this process's HOME must name a folder below the
 * runtime folder that holds the store, and the user-home helpers must still report the temporary
 * home.
 */
#include "browser/BrowserGestures.h"
#include "browser/WebBrowser.h"
#include "net/TrustedRoots.h"
#include "process/UserHome.h"
#include "support/CertificateCases.h"
#include "support/LocalHttpServer.h"
#include "support/TestApplication.h"
#include "support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zrv::test {
namespace {

namespace fs = std::filesystem;

// The engine keeps its certificate store below HOME. In its own process, so that the
// engine starts here, with the home folder of this test.
TEST(BrowserHome, TheEngineWritesNothingToTheUsersHomeAndTheProgramStillMeetsIt)
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    // These must be set before application() is called. XDG_DATA_HOME is unset so that the
    // machine's default root is derived from HOME, as the check on Machine::defaultRoot expects.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qunsetenv("XDG_DATA_HOME");
    application();
    {
        TestMachine machine;
        const CertificateCases certificates;
        TrustedRoots::add(machine.machine(), certificates.trustedAuthorityPem());
        LocalHttpServer secure(certificates.cases().front().tls);
        secure.route(QStringLiteral("/page.html"),
                     HttpReply::text("<html><body>served</body></html>", "text/html"));
        WebBrowser browser;
        bool loaded = false;
        QObject::connect(&browser, &WebBrowser::documentComplete,
                         [&loaded](const QUrl&, bool ok) { loaded = ok; });
        ASSERT_TRUE(waitForDocument(browser, [&] {
            browser.navigate(QUrl(QStringLiteral("https://%1:%2/page.html")
                                      .arg(CertificateCases::host())
                                      .arg(secure.port())));
        }));
        ASSERT_TRUE(loaded);
    }
    // .pki is where the engine's store would go under the user's home; it must not be there.
    EXPECT_FALSE(QDir(home.path()).exists(QStringLiteral(".pki")));
    // The store is made all the same, in the browser's own folder.
    const QString engineHome = QFile::decodeName(qgetenv("HOME"));
    EXPECT_TRUE(engineHome.startsWith(runtime.path() + u'/')) << engineHome.toStdString();
    EXPECT_TRUE(QDir(engineHome).exists(QStringLiteral(".pki/nssdb")));

    EXPECT_EQ(userHomePath(), home.path());
    EXPECT_EQ(Machine::defaultRoot(),
              fs::path(home.path().toStdString()) / ".local" / "share" / "zorva" / "machine");
    // withUserHome gives a child environment with HOME put back to the user's home.
    EXPECT_EQ(withUserHome(QProcessEnvironment::systemEnvironment()).value(QStringLiteral("HOME")),
              home.path());
    QString seen;
    // runWithUserHome sets HOME to the user's home only while the callback runs; the next check
    // shows it is restored to the engine's folder afterwards.
    runWithUserHome([&seen] { seen = QFile::decodeName(qgetenv("HOME")); });
    EXPECT_EQ(seen, home.path());
    EXPECT_EQ(QFile::decodeName(qgetenv("HOME")), engineHome);

    // Removing the private folder must leave no browser folder in the runtime folder.
    WebBrowser::removePrivateFolder();
    EXPECT_EQ(QDir(runtime.path())
                  .entryList({QStringLiteral("zorva-browser-*")}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

} // namespace
} // namespace zrv::test
