#pragma once

#include "config/InstallTarget.h"
#include "config/WizardLanguage.h"
#include "pages/Page.h"

class QComboBox;
class QLabel;

namespace zrv {
class VinkoButton;
}

namespace zrv::setup {

class Wizard;

class HotSpot;

// The start-up page: rights and single-instance tests, the language guessed from the
// machine, the welcome texts built into the program, the choice of language.
class FrmSelectLanguage : public Page
{
    Q_OBJECT

public:
    explicit FrmSelectLanguage(Wizard& wizard);

    // The rights and single-instance tests, the recovery of a killed run, and the
    // language guessed from the machine.
    void load() override;

    // Applies the built-in texts, list selection, button texts, window title and logo
    // of a Windows language identifier.
    void initCaption(int lcid);

    // Texts that Next shows.
    QString outlookRunningMessage() const { return m_outlookRunningMessage; }
    QString alreadyInstalledMessage() const { return m_alreadyInstalledMessage; }
    QString noConnectionMessage() const { return m_noConnectionMessage; }

    // The lines of the info box behind the hot spot.
    QString infoText() const;

private:
    void createControls();
    void onNext();
    void onLanguageSelected();
    void showInfo();

    VinkoButton* m_btonNext;
    VinkoButton* m_btonCancel;
    QComboBox* m_combo;
    QLabel* m_title;
    QLabel* m_description;
    QLabel* m_label;
    QLabel* m_logo;
    HotSpot* m_hotSpot;
    QString m_outlookRunningMessage;
    QString m_alreadyInstalledMessage;
    QString m_noConnectionMessage;
    bool m_applying = false;
    WizardLanguage& m_language;
    InstallTarget& m_target;
};

// The machine's Windows version as "major.minor" with two decimals ("5.01").
QString GetWinVersion();

} // namespace zrv::setup
