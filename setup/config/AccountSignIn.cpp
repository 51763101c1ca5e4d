#include "config/AccountSignIn.h"

#include "SystemInformation.h"
#include "config/AccountAddress.h"
#include "config/AccountCheck.h"
#include "config/CountryTable.h"
#include "config/LanguageNext.h"
#include "config/ServiceProfileSetting.h"
#include "config/SetupDescriptor.h"
#include "machine/Debug.h"
#include "ui/MessageBox.h"

namespace zrv::setup {
namespace {

const QString Form = QStringLiteral("Frmsignup.");
const QString ProductTitle = QStringLiteral("Zorva Inside");

SignInResult stay(const QString& key, int style, const QString& title, const QString& purpose,
                  const WizardLanguage& words)
{
    return {SignInResult::End::Stay, {{Form + purpose, words.dictionaryText(key), style, title}}};
}

// The mail domain that the dictionary gives for the address's domain, else for the
// default domain key; only a host name (with a port) is taken, since it becomes the
// host that receives the password. Empty when neither gives one.
QString mailDomainWord(const AccountAddress& address, const WizardLanguage& words)
{
    for (const QString& key : {address.domainKey(), QStringLiteral("zorvamaxcouk")}) {
        const QString word = words.dictionaryText(key);
        if (isHostWithPort(word))
            return word;
        if (!word.isEmpty())
            trace(QStringLiteral("the dictionary's domain of %1 is no host name").arg(key));
    }
    return {};
}

} // namespace

SignInResult signIn(const QString& typedAddress, const QString& password, Account& account,
                    WizardLanguage& words, InstallTarget& target, const QString& page)
{
    std::uint16_t flags = 0;
    if (!isInternetConnected(flags))
        return stay(QStringLiteral("connectionFailed"), MsgBox::Critical,
                    words.dictionaryText(QStringLiteral("appname")), QStringLiteral("noConnection"),
                    words);
    const AccountAddress address(typedAddress);
    if (address.address.isEmpty() && password.isEmpty())
        return stay(QStringLiteral("msgEmailError"), MsgBox::OkOnly,
                    words.dictionaryText(QStringLiteral("appname")), QStringLiteral("emptyFields"),
                    words);
    if (!address.looksValid())
        return stay(QStringLiteral("msgEmailError"), MsgBox::OkOnly, ProductTitle,
                    QStringLiteral("emailError"), words);
    const QString word = mailDomainWord(address, words);
    if (word.isEmpty())
        return stay(QStringLiteral("msgEmailError"), MsgBox::OkOnly, ProductTitle,
                    QStringLiteral("unknownDomain"), words);
    account.accountType = word.contains(QLatin1String("premium")) ? QStringLiteral("PREMIUM")
                                                                  : QStringLiteral("FREE");
    account.serveurWEBDAV = u'@' + word;
    const AccountCheckResult check =
        checkAccount(address.address, password,
                     serviceProfile().urlStart() + QStringLiteral("webdav.") + word + u'/', words);
    if (!check.proven)
        return {SignInResult::End::Stay, check.messages};
    account.country = check.country;
    account.payingOption = check.payingOption;
    account.userName = address.localPart;
    account.passUser = password;
    account.emailUser = address.address;
    account.emailDomain = address.domainPart;
    if (account.accountType == QLatin1String("PREMIUM"))
        account.serveurWEBDAV = u'@' + getPremiumHost(account);
    target.typeVersion = account.accountType;

    const LanguageFileLocation lookup = getLanguageFileLocation(
        target.serveurHTTP + QStringLiteral("oi_setup.xml"), words, account.accountType, page);
    if (lookup.end == StepEnd::EndProgram)
        return {SignInResult::End::EndProgram, lookup.messages};
    ComPtr<IDispatch> engine = loadLanguageEngine(lookup.location);
    if (!engine) {
        Messages messages = lookup.messages;
        const Messages serverFailure =
            dictionaryServerFailure(lookup.location, words, Form.chopped(1));
        if (!serverFailure.isEmpty())
            return {SignInResult::End::Stay, messages + serverFailure};
        messages.append(
            {Form + QStringLiteral("dictionaryFailed"),
             QStringLiteral(
                 "The texts for your account could not be loaded from \"%1\". Please check "
                 "your Internet connection and press Next again.")
                 .arg(lookup.location),
             MsgBox::Critical, ProductTitle});
        return {SignInResult::End::Stay, messages};
    }
    words.languageFile = lookup.location;
    words.languageEngine = std::move(engine);
    return {SignInResult::End::Proceed, lookup.messages};
}

} // namespace zrv::setup
