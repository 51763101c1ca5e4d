/*
 * Steps after a language is chosen. They check the connection, ask whether an account is already
 * installed, and check admin rights and for a running mail client. Then they fill WizardState
 * (server URL, FREE type, language, domain suffix), drop the language components, locate the
 * language file, wait for registration, create the dictionary COM service and set the brand. Each
 * failing step shows a critical box where noted and returns a result that ends the program as
 * Failed, or as Cancelled when the user declines. The helpers read the stored account from the
 * registry and create the engine.
 */
#include "pages/LanguageNext.h"

#include "com/Automation.h"
#include "com/ComError.h"
#include "com/ComRuntime.h"
#include "config/BrandProfile.h"
#include "config/CredentialText.h"
#include "config/SetupDescriptor.h"
#include "config/ServiceProfileSetting.h"
#include "config/WizardState.h"
#include "install/AdminTest.h"
#include "install/ComponentRegistration.h"
#include "install/Installation.h"
#include "install/MailClientShutdown.h"
#include "install/PayloadCatalogue.h"
#include "LanguageEngineInterface.h"
#include "pages/PageFlow.h"
#include "registry/RegistryStore.h"
#include "Registry.h"
#include "SystemInformation.h"
#include "ui/MessageBox.h"

namespace zrv::setup {
namespace {

// Prefix of every message box purpose, as in "FrmSelectLanguage.noRights".
const QString Form = QStringLiteral("FrmSelectLanguage.");

// The registration tool normally ends in well under a second; a machine under load
// gets ample room before the service is created anyway.
constexpr int RegistrationTimeoutMs = 30000;

LanguageNextResult endProgram(int status)
{
    // false stops the wizard, and status says how the program ends.
    return {false, status};
}

bool fail(const QString& text, const QString& title, const QString& purpose)
{
    msgBox(text, MsgBox::Critical, title, Form + purpose);
    // Always returns false; the callers ignore it and return their own result.
    return false;
}

} // namespace

QString isZorvaInsideInstalled()
{
    // The EmailUser value under Software\zorva of the current user. It is empty when absent;
    // otherwise its revealed credential text is the account name.
    std::uint32_t root = HKEY_CURRENT_USER;
    QString name = QStringLiteral("EmailUser");
    const QString stored = readKeyValue(root, QStringLiteral("Software\\zorva\\"), name).toString();
    return stored.isEmpty() ? QString() : revealCredential(stored);
}

ComPtr<IDispatch> loadLanguageEngine(const QString& languageFile)
{
    try {
        // A ComError from the creation or from either call lands in the catch, which notes the
        // cause and returns a null pointer.
        ComPtr<IDispatch> engine = ComRuntime::createObject(LanguageEngineClass::CLSID.toString());
        callByName(engine.get(), QStringLiteral("initLanguageFromHTTP"), {languageFile});
        // Only a service without a dictionary fails to answer a word.
        callByName(engine.get(), QStringLiteral("getWord"), {QStringLiteral("appname")});
        return engine;
    } catch (const ComError& e) {
        Installation::instance().noteCause(QStringLiteral("dictionary service: ") + e.description());
        return {};
    }
}

bool initLanguageEngine(QString& languageFile)
{
    WizardState& state = WizardState::instance();
    // The engine is created only once. Later calls reuse it and ignore languageFile.
    if (!state.languageEngine)
        state.languageEngine = loadLanguageEngine(languageFile);
    return static_cast<bool>(state.languageEngine);
}

LanguageNextResult languageNext(const LanguageNextTexts& texts, const QString& selectedItem)
{
    WizardState& state = WizardState::instance();
    const QString account = isZorvaInsideInstalled();
    std::uint16_t flags = 0;
    if (!isInternetConnected(flags)) {
        fail(texts.noConnection, texts.windowTitle, QStringLiteral("noConnection"));
        return endProgram(PageFlow::Failed);
    }
    if (!account.isEmpty()) {
        QString question = texts.alreadyInstalled;
        // Every colon is followed by the account, e.g. "Installed for:" with "a@b" gives
        // "Installed for: a@b".
        question.replace(QLatin1String(":"), QStringLiteral(": ") + account);
        // Only No ends the program; Yes goes on with the install.
        if (msgBox(question, MsgBox::YesNo, texts.windowTitle, Form + QStringLiteral("alreadyInstalled"))
            == MsgBox::No)
            return endProgram(PageFlow::Cancelled);
    }
    if (!AdminTest()) {
        fail(QStringLiteral("Sorry, you don't have the rights to install this application."),
             texts.windowTitle, QStringLiteral("noRights"));
        return endProgram(PageFlow::Failed);
    }
    if (isMailClientRunning()) {
        fail(texts.outlookRunning, texts.windowTitle, QStringLiteral("mailClientRunning"));
        return endProgram(PageFlow::Failed);
    }
    state.serveurHTTP = serviceProfile().setupBaseUrl(state.platform);
    state.typeVersion = QStringLiteral("FREE");
    state.language = selectedItem.toLower();
    state.domainSuffix = serviceProfile().domainSuffix(state.language);

    // The registration handles are waited on only after the language file has been looked up.
    const QList<qint64> registrations = dropLanguageComponents();
    const LanguageFileLocation lookup =
        getLanguageFileLocation(state.serveurHTTP + QStringLiteral("oi_setup.xml"), state.language,
                                state.typeVersion, QStringLiteral("FrmSelectLanguage"));
    // No message box is shown here for a failed lookup.
    if (lookup.end == StepEnd::EndProgram)
        return endProgram(PageFlow::Failed);
    state.languageFile = lookup.location;
    // The service must be registered before it can be created.
    if (!waitForRegistration(registrations, RegistrationTimeoutMs))
        trace(QStringLiteral("the registration of the dictionary service did not end in time"));
    if (!initLanguageEngine(state.languageFile)) {
        fail(QStringLiteral("The texts of the setup could not be loaded from \"%1\". Please make sure that "
                            "you are connected to the Internet and start the setup again.")
                 .arg(state.languageFile),
             texts.windowTitle, QStringLiteral("dictionaryFailed"));
        return endProgram(PageFlow::Failed);
    }
    // Set only once the dictionary service has loaded.
    state.brand = brandProfileOf(state.language).brand;
    return {true, PageFlow::Finished};
}

} // namespace zrv::setup
