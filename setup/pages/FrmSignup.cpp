/*
 * The sign-up page takes the e-mail address and password of the account. The constructor builds
 * the controls, loads the step labels and texts, fills the fields from the wizard's sign-up
 * manager and lays out the page. Next, or Return in the password field, disables the controls and
 * calls signIn with the wizard's account, language and target, then shows the returned messages.
 * The result decides what happens next: the page stays, the program ends as failed, or both
 * install pages are adapted to the paying option before FrmSetup is shown.
 */
#include "pages/FrmSignup.h"

#include "Twips.h"
#include "VinkoButton.h"
#include "config/AccountSignIn.h"
#include "pages/FrmSetup.h"
#include "pages/FrmSuccess.h"
#include "pages/GuardedLoad.h"
#include "pages/NextButton.h"
#include "pages/PageControls.h"
#include "pages/PageFlow.h"
#include "pages/ShowMessage.h"
#include "pages/SignupLimits.h"
#include "pages/Wizard.h"
#include "signup/StepsManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace zrv::setup {
namespace {

// Sizes are in twips. TextWidth is 7185 - 720 = 6465, the width between the two margins.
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
    // The maximum length caps what the user can type in the field.
    box->setMaxLength(maxLength);
    placeTwips(box, twips);
    return box;
}

} // namespace

FrmSignup::FrmSignup(Wizard& wizard)
    : Page(wizard, QStringLiteral("Frmsignup"), QSize(7185, 6360)), m_wizard(wizard),
      m_steps(*this, m_words, WizardStep::SignUp)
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
    m_info =
        designLabel(this, "SignupInfo", QRect(Margin, 1300, TextWidth, 600),
                    QStringLiteral("Enter the e-mail address and the password of your account."));
    m_info->setWordWrap(true);
    QFont small = m_info->font();
    small.setPointSizeF(9);
    m_info->setFont(small);
    m_email = designLabel(this, "Lbl_email", QRect(Margin, 2060, FieldLeft - Margin, 285),
                          QStringLiteral("E-mail"));
    m_text1 = textBox(this, "Text1", QRect(FieldLeft, 2000, FieldWidth, 330), AddressMaxLength);
    m_password = designLabel(this, "lbl_password", QRect(Margin, 2540, FieldLeft - Margin, 285),
                             QStringLiteral("Password"));
    m_text2 = textBox(this, "Text2", QRect(FieldLeft, 2480, FieldWidth, 330), PasswordMaxLength);
    m_text2->setEchoMode(QLineEdit::Password);
    m_secure = designLabel(this, "SignupSecure", QRect(Margin, 3000, TextWidth, 500), QString());
    setTextColour(m_secure, Qt::red);
    m_secure->setWordWrap(true);
    m_tips = designLabel(this, "signup_tips", QRect(Margin + 200, 3600, TextWidth - 200, 500),
                         QString());
    m_tips->setWordWrap(true);
    setTextColour(m_tips, TipsBlue);
    // One mark sits 60 twips to the right of the e-mail field. The other sits at the left margin,
    // in the 200 twips by which the tips text is indented.
    const QRect markPlaces[] = {QRect(FieldLeft + FieldWidth + 60, 2040, 200, 285),
                                QRect(Margin, 3600, 200, 285)};
    for (int i = 0; i < 2; ++i) {
        m_marks[i] = designLabel(this, "Label1", markPlaces[i], QStringLiteral("*"));
        setTextColour(m_marks[i], Qt::red);
        m_marks[i]->setProperty("Index", i);
    }

    const int top = m_steps.buttonTop();
    m_btonCancel = designButton<VinkoButton>(this, "btonCancel", QPoint(Margin, top),
                                             QStringLiteral("Cancel"));
    m_btonNext =
        designButton<VinkoButton>(this, "btonNext", QPoint(0, top), QStringLiteral("Next"));
    connect(m_btonCancel, &VinkoButton::Click, this,
            [this] { m_flow.endProgram(PageFlow::Cancelled); });
    connect(m_btonNext, &VinkoButton::Click, this, &FrmSignup::onNext);
    // Return in the password field does the same as Next.
    connect(m_text2, &QLineEdit::returnPressed, this, &FrmSignup::onNext);
    setTabOrder(m_text1, m_text2);
}

void FrmSignup::loadTexts()
{
    showOwnWord(m_words, m_secure);
    showOwnWord(m_words, m_info);
    showOwnWord(m_words, m_btonCancel);
    showOwnWord(m_words, m_btonNext);
    showWord(m_words, m_password, QStringLiteral("lbl_password"));
    showWord(m_words, m_email, QStringLiteral("lbl_email"));
    titleFromWord(m_words, this, QStringLiteral("lblSetup"));
    m_btonNext->setBold(true);
    showWord(m_words, m_tips, QStringLiteral("signup_tips"));
}

void FrmSignup::prefill()
{
    const auto& manager = m_wizard.signUp;
    // Without a sign-up manager, both fields stay empty.
    if (!manager)
        return;
    const QString email = manager->getEmail();
    // The address is filled in only if it contains an @, and surrounding spaces are trimmed off.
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
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_btonNext, m_btonCancel, m_text1, m_text2})
        control->setEnabled(enabled);
}

void FrmSignup::onNext()
{
    // Return can reach onNext while Next is disabled, so this guard keeps a sign-in that is
    // already running from starting again.
    if (!m_btonNext->isEnabled())
        return;
    // The page may be gone by the end: it hands over, or the program ends.
    const QPointer<FrmSignup> page(this);
    setButtonsEnabled(false);
    // When signUp returns true, the page has handed over or the program has ended, so the controls
    // stay disabled.
    const bool stays = !signUp();
    if (page && stays)
        setButtonsEnabled(true);
}

bool FrmSignup::signUp()
{
    const SignInResult result = signIn(m_text1->text(), m_text2->text(), m_wizard.account,
                                       m_wizard.language, m_wizard.target, objectName());
    showMessages(result.messages);
    if (result.end == SignInResult::End::Stay)
        return false;
    if (result.end == SignInResult::End::EndProgram) {
        m_flow.endProgram(PageFlow::Failed);
        return true;
    }
    // Any non-zero paying option counts as a paid account, and both install pages are told so
    // before either one is shown.
    const bool paid = m_wizard.account.payingOption != 0;
    m_flow.load<FrmSetup>().offerPaidOptions(paid);
    m_flow.load<FrmSuccess>().offerPaidOptions(paid);
    // Loading the pages can end the flow; in that case nothing is shown and this page stays open.
    if (m_flow.ended())
        return true;
    m_flow.show<FrmSetup>();
    m_flow.close(*this);
    return true;
}

} // namespace zrv::setup
