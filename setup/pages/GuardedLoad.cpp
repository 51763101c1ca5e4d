#include "pages/GuardedLoad.h"

#include "machine/Debug.h"
#include "pages/Logo.h"
#include "SkinnedButton.h"

#include <QLabel>

#include <exception>

namespace zrv::setup {
namespace {

template<class Apply> void withWord(const WizardLanguage& words, const QString& key, Apply apply)
{
    try {
        apply(words.getWord(key));
    } catch (const std::exception& e) {
        trace(QStringLiteral("no text for ") + key + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

void showWord(const WizardLanguage& words, QLabel* label, const QString& key, const QString& before)
{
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

void showBrandLogo(const WizardLanguage& words, QLabel* logo)
{
    try {
        loadLogo(words.brand, QStringLiteral("LOGO_JPG"), logo);
    } catch (const std::exception& e) {
        trace(QStringLiteral("no logo: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace zrv::setup
