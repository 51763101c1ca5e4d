#include "config/LanguageNext.h"

#include "LanguageEngineInterface.h"
#include "Registry.h"
#include "SystemInformation.h"
#include "com/Automation.h"
#include "com/ComError.h"
#include "com/ComRuntime.h"
#include "config/BrandProfile.h"
#include "config/CredentialText.h"
#include "config/RemoteText.h"
#include "config/ServiceProfileSetting.h"
#include "config/SetupDescriptor.h"
#include "install/AdminTest.h"
#include "install/ComponentRegistration.h"
#include "install/DiskRoom.h"
#include "install/Installation.h"
#include "install/MailClientShutdown.h"
#include "install/PayloadCatalogue.h"
#include "machine/Debug.h"
#include "registry/RegistryStore.h"
#include "ui/MessageBox.h"

namespace zrv::setup {
namespace {

const QString Form = QStringLiteral("FrmSelectLanguage.");

// The registration tool normally ends in well under a second; a machine under load
// gets ample room before the service is created anyway.
constexpr int RegistrationTimeoutMs = 30000;

// The program's exit statuses that Next ends with.
constexpr int Failed = 1;
constexpr int Cancelled = 2;

LanguageNextResult endProgram(int status)
{
    return {false, status};
}

Message failure(const QString& text, const QString& title, const QString& purpose)
{
    return {Form + purpose, text, MsgBox::Critical, title};
}

} // namespace

QString isZorvaInsideInstalled()
{
    std::uint32_t root = HKEY_CURRENT_USER;
    QString name = QStringLiteral("EmailUser");
    const QString stored = readKeyValue(root, QStringLiteral("Software\\zorva\\"), name).toString();
    return stored.isEmpty() ? QString() : revealCredential(stored);
}

ComPtr<IDispatch> loadLanguageEngine(const QString& languageFile)
{
    try {
        ComPtr<IDispatch> engine = ComRuntime::createObject(LanguageEngineClass::CLSID.toString());
        callByName(engine.get(), QStringLiteral("initLanguageFromHTTP"), {languageFile});
        // Only a service without a dictionary fails to answer a word.
        callByName(engine.get(), QStringLiteral("getWord"), {QStringLiteral("appname")});
        return engine;
    } catch (const ComError& e) {
        Installation::instance().noteCause(QStringLiteral("dictionary service: ") +
                                           e.description());
        return {};
    }
}

Messages dictionaryServerFailure(const QString& languageFile, const WizardLanguage& words,
                                 const QString& page)
{
    // The dictionary service words its own failures in its own language; asked again
    // without a dictionary, the server's failure is told in the install's.
    WizardLanguage unworded;
    unworded.language = words.language;
    const FetchedText fetched =
        fetchText(languageFile + QStringLiteral("outlookIntegration.xml"), unworded, page);
    return fetched.serverFailure ? fetched.messages : Messages();
}

LanguageNextResult languageNext(const LanguageNextTexts& texts, const QString& selectedItem,
                                WizardLanguage& words, InstallTarget& target,
                                const MessageSink& show)
{
    const QString account = isZorvaInsideInstalled();
    std::uint16_t flags = 0;
    if (!isInternetConnected(flags)) {
        show(failure(texts.noConnection, texts.windowTitle, QStringLiteral("noConnection")));
        return endProgram(Failed);
    }
    if (!account.isEmpty()) {
        QString question = texts.alreadyInstalled;
        question.replace(QLatin1String(":"), QStringLiteral(": ") + account);
        if (show({Form + QStringLiteral("alreadyInstalled"), question, MsgBox::YesNo,
                  texts.windowTitle}) == MsgBox::No)
            return endProgram(Cancelled);
    }
    if (const auto refusal = rightsRefusal(Form.chopped(1), texts.windowTitle)) {
        show(*refusal);
        return endProgram(Failed);
    }
    if (isMailClientRunning()) {
        show(failure(texts.outlookRunning, texts.windowTitle, QStringLiteral("mailClientRunning")));
        return endProgram(Failed);
    }
    target.serveurHTTP = serviceProfile().setupBaseUrl(target.platform);
    target.typeVersion = QStringLiteral("FREE");
    words.language = selectedItem.toLower();
    words.domainSuffix = serviceProfile().domainSuffix(words.language);

    const QList<qint64> registrations = dropLanguageComponents();
    const LanguageFileLocation lookup =
        getLanguageFileLocation(target.serveurHTTP + QStringLiteral("oi_setup.xml"), words,
                                target.typeVersion, QStringLiteral("FrmSelectLanguage"));
    for (const Message& message : lookup.messages)
        show(message);
    if (lookup.end == StepEnd::EndProgram)
        return endProgram(Failed);
    words.languageFile = lookup.location;
    // The service must be registered before it can be created.
    if (!waitForRegistration(registrations, RegistrationTimeoutMs))
        trace(QStringLiteral("the registration of the dictionary service did not end in time"));
    if (!words.languageEngine)
        words.languageEngine = loadLanguageEngine(words.languageFile);
    if (!words.languageEngine) {
        // The dictionary service's library may have found no room to be written.
        if (const QString full = diskFullText(); !full.isEmpty()) {
            show(failure(full, texts.windowTitle, QStringLiteral("diskFull")));
            return endProgram(Failed);
        }
        const Messages serverFailure =
            dictionaryServerFailure(words.languageFile, words, Form.chopped(1));
        for (const Message& message : serverFailure)
            show(message);
        if (!serverFailure.isEmpty())
            return endProgram(Failed);
        show(failure(
            QStringLiteral(
                "The texts of the setup could not be loaded from \"%1\". Please make sure that "
                "you are connected to the Internet and start the setup again.")
                .arg(words.languageFile),
            texts.windowTitle, QStringLiteral("dictionaryFailed")));
        return endProgram(Failed);
    }
    words.brand = brandProfileOf(words.language).brand;
    return {true, 0};
}

} // namespace zrv::setup
