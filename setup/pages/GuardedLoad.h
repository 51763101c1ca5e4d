#pragma once

#include "config/WizardLanguage.h"

#include <QString>

class QLabel;
class QWidget;

namespace zrv {
class SkinnedButton;
}

namespace zrv::setup {

// Load steps of a page that leave a control as designed when they fail, as when no
// dictionary is loaded yet: the page still works. A key the dictionary lacks is no
// failure: the text becomes empty (a skinned button's a single blank).

// before goes in front of the word (not of the design text that a failure leaves).
void showWord(const WizardLanguage& words, QLabel* label, const QString& key,
              const QString& before = {});
void showWord(const WizardLanguage& words, SkinnedButton* button, const QString& key);
// The control's text from the dictionary key that is its own name.
void showOwnWord(const WizardLanguage& words, QLabel* label);
void showOwnWord(const WizardLanguage& words, SkinnedButton* button);
void titleFromWord(const WizardLanguage& words, QWidget* page, const QString& key);

// The logo of a brand, of the language's brand; a page without it shows no logo.
void showLogo(QLabel* logo, const QString& brand);
void showBrandLogo(const WizardLanguage& words, QLabel* logo);

} // namespace zrv::setup
