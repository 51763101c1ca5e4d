#include "pages/FrmRegistrationOk.h"

#include "VinkoButton.h"
#include "VinkoOption.h"
#include "pages/FrmWelcome.h"
#include "pages/GuardedLoad.h"
#include "pages/PageControls.h"
#include "pages/PageFlow.h"
#include "pages/Wizard.h"

#include <QLabel>

namespace zrv::setup {
namespace {

constexpr int Margin = 360;
constexpr int OptionLeft = 720;
constexpr int OptionLabelLeft = 1080;
constexpr int OptionTops[] = {3600, 4200};
// The option's label is taller than the box: it starts higher to share its middle.
constexpr int LabelAboveOption = 90;
constexpr int ButtonTop = 6480;

} // namespace

FrmRegistrationOk::FrmRegistrationOk(Wizard& wizard)
    : Page(wizard, QStringLiteral("frm_RegistrationOk"), QSize(10140, 7185))
{
    createControls();
    showBrandLogo(m_words, m_logo);
    loadTexts();
    for (VinkoOption* option : m_options)
        option->setOptionMode(true);
    m_options[0]->setValue(true);
    m_options[1]->setValue(false);
}

void FrmRegistrationOk::createControls()
{
    setWindowTitle(QStringLiteral("Zorva Inside"));
    setPageColour(this, Qt::white);
    const int width = twipsWidth() - 2 * Margin;
    m_logo = designLabel(this, "Logo_Zorva", QRect(Margin, 240, 2400, 900), QString());
    m_title = designLabel(this, "CdRelease_6_title", QRect(Margin, 1320, width, 400),
                          QStringLiteral("Your account is ready"));
    setBoldFont(m_title, 12);
    m_description = designLabel(this, "CdRelease_6_desc", QRect(Margin, 1800, width, 1560),
                                QStringLiteral("Your new mail account has been created."));
    m_description->setWordWrap(true);

    const QString designTexts[] = {QStringLiteral("Install now"),
                                   QStringLiteral("Finish without installing")};
    for (int i = 0; i < int(m_options.size()); ++i) {
        auto* option = new VinkoOption(this);
        option->setObjectName(QStringLiteral("VinkoOption1"));
        option->setProperty("Index", i);
        option->move(twipsToPixels(OptionLeft), twipsToPixels(OptionTops[i]));
        connect(option, &VinkoOption::Click, this, [this, i] { onOptionClicked(i); });
        m_options[i] = option;

        QLabel* label = designLabel(this, "CdRelease_6_instZI",
                                    QRect(OptionLabelLeft, OptionTops[i] - LabelAboveOption,
                                          twipsWidth() - OptionLabelLeft - Margin, 360),
                                    designTexts[i]);
        label->setProperty("Index", i);
        QFont font = label->font();
        font.setPointSizeF(12);
        label->setFont(font);
        m_optionLabels[i] = label;
    }

    m_continue = designButton<VinkoButton>(this, "VinkoButton1", QPoint(0, ButtonTop),
                                           QStringLiteral("Continue"));
    connect(m_continue, &VinkoButton::Click, this, &FrmRegistrationOk::onContinue);
}

void FrmRegistrationOk::loadTexts()
{
    showOwnWord(m_words, m_title);
    showOwnWord(m_words, m_description);
    showWord(m_words, m_optionLabels[0], QStringLiteral("CdRelease_6_instZI"));
    showWord(m_words, m_optionLabels[1], QStringLiteral("CdRelease_2_instFinish"));
    showWord(m_words, m_continue, QStringLiteral("CdRelease_6_continue"));
    titleFromWord(m_words, this, QStringLiteral("appname"));
    m_continue->move(twipsToPixels((twipsWidth() - m_continue->twipsWidth()) / 2), m_continue->y());
}

void FrmRegistrationOk::onOptionClicked(int index)
{
    m_options[1 - index]->setValue(!m_options[index]->value());
}

void FrmRegistrationOk::onContinue()
{
    if (!m_options[0]->value()) {
        m_flow.endProgram(PageFlow::Finished);
        return;
    }
    m_flow.showAfresh<FrmWelcome>();
    m_flow.close(*this);
}

} // namespace zrv::setup
