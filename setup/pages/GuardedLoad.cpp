#include "pages/GuardedLoad.h"

#include "config/DictionaryWord.h"
#include "config/WizardState.h"
#include "pages/Logo.h"
#include "SkinnedButton.h"

#include <QLabel>

#include <exception>

namespace zrv::setup {
namespace {

template<class Apply> void withWord(const QString& key, Apply apply)
{
    try {
        apply(getWord(key));
    } catch (const std::exception& e) {
        trace(QStringLiteral("no text for ") + key + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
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

void showBrandLogo(QLabel* logo)
{
    try {
        loadLogo(WizardState::instance().brand, QStringLiteral("LOGO_JPG"), logo);
    } catch (const std::exception& e) {
        trace(QStringLiteral("no logo: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace zrv::setup
