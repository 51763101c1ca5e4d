#include "pages/GuardedLoad.h"

#include "config/DictionaryWord.h"
#include "config/WizardState.h"
#include "install/TracedCall.h"
#include "pages/Logo.h"
#include "SkinnedButton.h"

#include <QLabel>

namespace zrv::setup {
namespace {

template<class Apply> void withWord(const QString& key, Apply apply)
{
    tracedCall(QStringLiteral("no text for ") + key, [&] { apply(getWord(key)); });
}

} // namespace

void showWord(QLabel* label, const QString& key, const QString& before)
{
    withWord(key, [label, &before](const QString& word) { label->setText(before + word); });
}

void showWord(SkinnedButton* button, const QString& key)
{
    withWord(key, [button](const QString& word) { button->setText(word); });
}

void showOwnWord(QLabel* label)
{
    showWord(label, label->objectName());
}

void showOwnWord(SkinnedButton* button)
{
    showWord(button, button->objectName());
}

void titleFromWord(QWidget* page, const QString& key)
{
    withWord(key, [page](const QString& word) { page->setWindowTitle(word); });
}

void showLogo(QLabel* logo, const QString& brand)
{
    tracedCall(QStringLiteral("no logo"), [&] { loadLogo(brand, QStringLiteral("LOGO_JPG"), logo); });
}

void showBrandLogo(QLabel* logo)
{
    showLogo(logo, WizardState::instance().brand);
}

} // namespace zrv::setup
