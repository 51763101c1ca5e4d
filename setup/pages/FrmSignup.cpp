#include "pages/FrmSignup.h"

#include "config/AccountCheck.h"
#include "config/CountryTable.h"
#include "config/DictionaryText.h"
#include "config/SetupDescriptor.h"
#include "config/WizardState.h"
#include "pages/AccountAddress.h"
#include "pages/FrmSetup.h"
#include "pages/FrmSuccess.h"
#include "pages/GuardedLoad.h"
#include "pages/LanguageNext.h"
#include "pages/NextButton.h"
#include "pages/PageControls.h"
#include "pages/PageFlow.h"
#include "pages/SignupLimits.h"
#include "signup/StepsManager.h"
#include "SystemInformation.h"
#include "Twips.h"
#include "ui/MessageBox.h"
#include "VinkoButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace zrv::setup {
namespace {

const QString Form = QStringLiteral("Frmsignup.");
const QString ProductTitle = QStringLiteral("Zorva Inside");

constexpr int Margin = 360;
constexpr int NextMargin = 400;
constexpr int FieldLeft = 2100;
constexpr int FieldWidth = 3900;
constexpr int TextWidth = 7185 - 2 * Margin;

const QColor TipsBlue(88, 159, 237);

QLineEdit* textBox(QWidget* page, const char* name, const QRect& twips, int maxLength)
{
    auto* box = new QLineEdit(page);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    placeTwips(box, twips);
    return box;
}

void message(const QString& key, int style, const QString& title, const QString& purpose)
{
    msgBox(dictionaryText(key), style, title, Form + purpose);
}

// The mail domain that the dictionary gives for the address's domain, else for the
// default domain key; only a host name (with a port) is taken, since it becomes the
// host that receives the password. Empty when neither gives one.
QString mailDomainWord(const AccountAddress& address)
{
    for (const QString& key : {address.domainKey(), QStringLiteral("zorvamaxcouk")}) {
        const QString word = dictionaryText(key);
        if (isHostWithPort(word))
            return word;
        if (!word.isEmpty())
            trace(QStringLiteral("the dictionary's domain of %1 is no host name").arg(key));
    }
    return {};
}

} // namespace

FrmSignup::FrmSignup()
    : Page(QStringLiteral("Frmsignup"), QSize(7185, 6360)), m_steps(*this, WizardStep::SignUp)
{
    createControls();
    m_steps.load();
    loadTexts();
    prefill();
    layOut();
}

void FrmSignup::createControls()
{
    setWindowTitle(QStringLiteral("Set up"));
    m_info = designLabel(this, "SignupInfo", QRect(Margin, 1300, TextWidth, 600),
                         QStringLiteral("Enter the e-mail address and the password of your account."));
    m_info->setWordWrap(true);
    QFont small = m_info->font();
    small.setPointSizeF(9);
    m_info->setFont(small);
    m_email = designLabel(this, "Lbl_email", QRect(Margin, 2060, FieldLeft - Margin, 285), QStringLiteral("E-mail"));
    m_text1 = textBox(this, "Text1", QRect(FieldLeft, 2000, FieldWidth, 330), AddressMaxLength);
    m_password =
        designLabel(this, "lbl_password", QRect(Margin, 2540, FieldLeft - Margin, 285), QStringLiteral("Password"));
    m_text2 = textBox(this, "Text2", QRect(FieldLeft, 2480, FieldWidth, 330), PasswordMaxLength);
    m_text2->setEchoMode(QLineEdit::Password);
    m_secure = designLabel(this, "SignupSecure", QRect(Margin, 3000, TextWidth, 500), QString());
    setTextColour(m_secure, Qt::red);
    m_secure->setWordWrap(true);
    m_tips = designLabel(this, "signup_tips", QRect(Margin + 200, 3600, TextWidth - 200, 500), QString());
    m_tips->setWordWrap(true);
    setTextColour(m_tips, TipsBlue);
    const QRect markPlaces[] = {QRect(FieldLeft + FieldWidth + 60, 2040, 200, 285), QRect(Margin, 3600, 200, 285)};
    for (int i = 0; i < 2; ++i) {
        m_marks[i] = designLabel(this, "Label1", markPlaces[i], QStringLiteral("*"));
        setTextColour(m_marks[i], Qt::red);
        m_marks[i]->setProperty("Index", i);
    }

    const int top = m_steps.buttonTop();
    m_btonCancel = designButton<VinkoButton>(this, "btonCancel", QPoint(Margin, top), QStringLiteral("Cancel"));
    m_btonNext = designButton<VinkoButton>(this, "btonNext", QPoint(0, top), QStringLiteral("Next"));
    connect(m_btonCancel, &VinkoButton::Click, this, [] { PageFlow::instance().endProgram(PageFlow::Cancelled); });
    connect(m_btonNext, &VinkoButton::Click, this, &FrmSignup::onNext);
    connect(m_text2, &QLineEdit::returnPressed, this, &FrmSignup::onNext);
    setTabOrder(m_text1, m_text2);
}

void FrmSignup::loadTexts()
{
    showOwnWord(m_secure);
    showOwnWord(m_info);
    showOwnWord(m_btonCancel);
    showOwnWord(m_btonNext);
    showWord(m_password, QStringLiteral("lbl_password"));
    showWord(m_email, QStringLiteral("lbl_email"));
    titleFromWord(this, QStringLiteral("lblSetup"));
    m_btonNext->setBold(true);
    showWord(m_tips, QStringLiteral("signup_tips"));
}

void FrmSignup::prefill()
{
    const auto& manager = WizardState::instance().stepsManager;
    if (!manager)
        return;
    const QString email = manager->getEmail();
    if (!email.isEmpty() && email.contains(u'@'))
        m_text1->setText(email.trimmed());
    if (!manager->Password.isEmpty())
        m_text2->setText(manager->Password);
}

void FrmSignup::layOut()
{
    // The texts grow downwards to hold all their lines.
    for (QLabel* label : {m_info, m_secure, m_tips})
        label->resize(label->width(), label->heightForWidth(label->width()));
    alignNextButton(*this, *m_btonNext, NextMargin);
}

void FrmSignup::setButtonsEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_btonNext, m_btonCancel, m_text1, m_text2})
        control->setEnabled(enabled);
}

void FrmSignup::onNext()
{
    if (!m_btonNext->isEnabled())
        return;
    // The page may be gone by the end: it hands over, or the program ends.
    const QPointer<FrmSignup> page(this);
    setButtonsEnabled(false);
    const bool stays = !signUp();
    if (page && stays)
        setButtonsEnabled(true);
}

bool FrmSignup::signUp()
{
    WizardState& state = WizardState::instance();
    std::uint16_t flags = 0;
    if (!isInternetConnected(flags)) {
        message(QStringLiteral("connectionFailed"), MsgBox::Critical, dictionaryText(QStringLiteral("appname")),
                QStringLiteral("noConnection"));
        return false;
    }
    const AccountAddress address(m_text1->text());
    const QString password = m_text2->text();
    if (address.address.isEmpty() && password.isEmpty()) {
        message(QStringLiteral("msgEmailError"), MsgBox::OkOnly, dictionaryText(QStringLiteral("appname")),
                QStringLiteral("emptyFields"));
        return false;
    }
    if (!address.looksValid()) {
        message(QStringLiteral("msgEmailError"), MsgBox::OkOnly, ProductTitle, QStringLiteral("emailError"));
        return false;
    }
    const QString word = mailDomainWord(address);
    if (word.isEmpty()) {
        message(QStringLiteral("msgEmailError"), MsgBox::OkOnly, ProductTitle, QStringLiteral("unknownDomain"));
        return false;
    }
    state.accountType = word.contains(QLatin1String("premium")) ? QStringLiteral("PREMIUM") : QStringLiteral("FREE");
    state.serveurWEBDAV = u'@' + word;
    if (!checkAccount(address.address, password, QStringLiteral("http://webdav.") + word + u'/'))
        return false;

    state.userName = address.localPart;
    state.passUser = password;
    state.emailUser = address.address;
    state.emailDomain = address.domainPart;
    if (state.accountType == QLatin1String("PREMIUM"))
        state.serveurWEBDAV = u'@' + getPremiumHost();
    state.typeVersion = state.accountType;

    // The new dictionary replaces the old one only once it has loaded: the pages still
    // have their texts when it does not, and Next can be tried again.
    const LanguageFileLocation lookup = getLanguageFileLocation(
        state.serveurHTTP + QStringLiteral("oi_setup.xml"), state.language, state.accountType, objectName());
    if (lookup.end == StepEnd::EndProgram) {
        PageFlow::instance().endProgram(PageFlow::Failed);
        return true;
    }
    ComPtr<IDispatch> engine = loadLanguageEngine(lookup.location);
    if (!engine) {
        msgBox(QStringLiteral("The texts for your account could not be loaded from \"%1\". Please check your "
                              "Internet connection and press Next again.")
                   .arg(lookup.location),
               MsgBox::Critical, ProductTitle, Form + QStringLiteral("dictionaryFailed"));
        return false;
    }
    state.languageFile = lookup.location;
    state.languageEngine = std::move(engine);

    PageFlow& flow = PageFlow::instance();
    const bool paid = state.payingOption != 0;
    flow.load<FrmSetup>().offerPaidOptions(paid);
    flow.load<FrmSuccess>().offerPaidOptions(paid);
    if (flow.ended())
        return true;
    flow.show<FrmSetup>();
    flow.close(*this);
    return true;
}

} // namespace zrv::setup
