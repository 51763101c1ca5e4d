/*
 * Drives the service's web sign-up through a WebBrowser that it does not own. initialize() must
 * come first to attach the browser; start() then loads a registration type's first page.
 * pageAnalyzer, setPassword and setEmaill read the current page asynchronously and store what they
 * find in public members. A QPointer to the manager guards each callback, and every callback calls
 * done once, even when the browser is missing.
 */
#include "signup/StepsManager.h"

#include "browser/WebBrowser.h"
#include "config/BrandProfile.h"
#include "config/ServiceProfileSetting.h"
#include "machine/Debug.h"
#include "signup/SignupFields.h"

namespace zrv::setup {

// "Pragma : No-Cache" as once written is no header at all; the name carries no blank.
const QString StepsManager::NoCacheHeaders =
    QStringLiteral("Pragma: No-Cache\r\nCache-control:no-cache, must revalidate");

QString StepsManager::registrationUrl(qint16 type) const
{
    // Paid types keep this fixed host label; only Free takes its label from the language's brand
    // profile.
    QString hostLabel = QStringLiteral("secure.premiummail");
    QString path;
    switch (type) {
    case Free:
        hostLabel = brandProfileOf(m_words.language).freeSignupHostLabel;
        path = QStringLiteral("/services/signup/freestep1.jsp?TYPE=ZORVAINSIDE&TARGETCODE=");
        break;
    case Max:
    case Personal:
    case TrialMax:
        // The p parameter is the type minus one: Max gives 1, Personal 2 and TrialMax 3.
        path = QStringLiteral("/services/signup/premiumstep1.jsp?p=%1&TYPE=ZORVAINSIDE&TARGETCODE=")
                   .arg(type - 1);
        break;
    default:
        return {};
    }
    // The language's target code is appended to the query's TARGETCODE= parameter.
    return serviceUrl(m_target, m_words, hostLabel, path + m_words.targetCode);
}

void StepsManager::initialize(WebBrowser* browser)
{
    // A null browser is accepted; later calls then do nothing, or answer empty or false.
    currentStep = 0;
    pageError = false;
    oWebBrowser = browser;
    if (browser)
        browser->hide();
}

void StepsManager::goRegistration(qint16 type)
{
    switch (type) {
    case Free:
        goFreeRegistration();
        break;
    case Max:
        goFreeMax();
        break;
    case Personal:
        goFreePersonal();
        break;
    case TrialMax:
        goTrialMax();
        break;
    default:
        break;
    }
}

void StepsManager::goFreeRegistration()
{
    start(Free);
}
void StepsManager::goFreeMax()
{
    start(Max);
}
void StepsManager::goFreePersonal()
{
    start(Personal);
}
void StepsManager::goTrialMax()
{
    start(TrialMax);
}

void StepsManager::start(qint16 type)
{
    // Without a browser the type is not recorded, so getTypeRegistration keeps its previous value.
    if (!oWebBrowser) {
        trace(QStringLiteral("sign-up of type %1: no browser").arg(type));
        return;
    }
    oWebBrowser->hide();
    oWebBrowser->navigate(QUrl(registrationUrl(type)), NoCacheHeaders);
    // The type is recorded only after navigation has been started.
    typeRegistration = type;
    if (type == Free && oWebBrowser->parentWidget())
        oWebBrowser->parentWidget()->update();
}

void StepsManager::pageAnalyzer(std::function<void()> done)
{
    if (!oWebBrowser) {
        done();
        return;
    }
    // The manager may be destroyed before the browser answers; the guard then skips the stores,
    // but done still runs.
    QPointer<StepsManager> self(this);
    oWebBrowser->readElementValues(
        SignupFields::names(), [self, done](bool, const QMap<QString, QString>& values) {
            if (self) {
                // The read's success flag is ignored; a field that is absent or does not convert
                // leaves its member unchanged.
                const SignupFields fields(values);
                if (const auto code = fields.text(SignupFields::SubmitCode))
                    self->submitCode = *code;
                if (const auto total = fields.number(SignupFields::TotalSteps))
                    self->totalSteps = *total;
                if (const auto step = fields.number(SignupFields::CurrentStep))
                    self->currentStep = *step;
                if (const auto back = fields.flag(SignupFields::ButtonBack))
                    self->ButtonBack = *back;
                if (const auto next = fields.flag(SignupFields::ButtonNext))
                    self->ButtonNext = *next;
            }
            done();
        });
}

bool StepsManager::isPageError()
{
    const QString location = oWebBrowser ? oWebBrowser->locationUrl().toString() : QString();
    // Without a browser the location is empty, so this gives false; the result is also stored in
    // pageError.
    pageError = location.contains(QLatin1String(" mail.jsp"), Qt::CaseInsensitive) ||
                location.contains(QLatin1String("forbidden.jsp"), Qt::CaseInsensitive);
    return pageError;
}

void StepsManager::NextStep(std::function<void(bool)> done)
{
    // An empty or blank submit script fails at once, without calling the browser.
    if (!oWebBrowser || submitCode.trimmed().isEmpty()) {
        done(false);
        return;
    }
    oWebBrowser->runScript(submitCode, [done](bool ok, const QVariant&) { done(ok); });
}

void StepsManager::setPassword(std::function<void(const QString&)> done)
{
    if (!oWebBrowser) {
        done({});
        return;
    }
    QPointer<StepsManager> self(this);
    const QStringList names{QStringLiteral("password"), QStringLiteral("password1")};
    oWebBrowser->readElementValues(
        names, [self, done](bool ok, const QMap<QString, QString>& values) {
            if (!ok || !self) {
                done({});
                return;
            }
            QString taken;
            // The answer is password1 when it is non-empty, else password's value, which may be
            // empty. Password is updated only from a non-empty value.
            if (values.contains(QStringLiteral("password"))) {
                taken = values.value(QStringLiteral("password"));
                if (!taken.isEmpty())
                    self->Password = taken;
            }
            const QString second = values.value(QStringLiteral("password1"));
            if (!second.isEmpty())
                self->Password = taken = second;
            done(taken);
        });
}

void StepsManager::setEmaill(std::function<void(const QString&)> done)
{
    if (!oWebBrowser) {
        done({});
        return;
    }
    QPointer<StepsManager> self(this);
    oWebBrowser->documentText([self, done](bool ok, const QString& text) {
        // A failed read and an unreadable address both give an empty answer, and email keeps its
        // previous value.
        const QString address = ok ? addressInPageText(text) : QString();
        if (self && !address.isEmpty())
            self->email = address;
        done(address);
    });
}

QString StepsManager::getEmail() const
{
    // Line breaks are stripped from anywhere in the stored address, not only at its ends.
    QString address = email;
    address.remove(QLatin1Char('\r'));
    address.remove(QLatin1Char('\n'));
    return address;
}

} // namespace zrv::setup
