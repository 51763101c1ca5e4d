/*
 * Each helper reads a dictionary word or a logo inside tracedCall, under a message naming what was
 * missing, so a failure leaves the control as designed. showOwnWord uses the control's object name
 * as the key.
 */
#include "pages/GuardedLoad.h"

#include "SkinnedButton.h"
#include "install/TracedCall.h"
#include "pages/Logo.h"

#include <QLabel>

namespace zrv::setup {
namespace {

template <class Apply> void withWord(const WizardLanguage& words, const QString& key, Apply apply)
{
    // The trace message is "no text for " plus the key. apply runs only with the word that getWord
    // returned.
    tracedCall(QStringLiteral("no text for ") + key, [&] { apply(words.getWord(key)); });
}

} // namespace

void showWord(const WizardLanguage& words, QLabel* label, const QString& key, const QString& before)
{
    // before is captured by reference. This holds because withWord runs the lambda before showWord
    // returns.
    withWord(words, key, [label, &before](const QString& word) { label->setText(before + word); });
}

void showWord(const WizardLanguage& words, SkinnedButton* button, const QString& key)
{
    withWord(words, key, [button](const QString& word) { button->setText(word); });
}

void showOwnWord(const WizardLanguage& words, QLabel* label)
{
    showWord(words, label, label->objectName());
}

void showOwnWord(const WizardLanguage& words, SkinnedButton* button)
{
    showWord(words, button, button->objectName());
}

void titleFromWord(const WizardLanguage& words, QWidget* page, const QString& key)
{
    withWord(words, key, [page](const QString& word) { page->setWindowTitle(word); });
}

void showLogo(QLabel* logo, const QString& brand)
{
    // The logo resource is named by the brand and has the type LOGO_JPG.
    tracedCall(QStringLiteral("no logo"),
               [&] { loadLogo(brand, QStringLiteral("LOGO_JPG"), logo); });
}

void showBrandLogo(const WizardLanguage& words, QLabel* logo)
{
    showLogo(logo, words.brand);
}

} // namespace zrv::setup
