#pragma once

#include "pages/Page.h"
#include "pages/StepLabels.h"

#include <array>

class QLabel;
class QLineEdit;

namespace zrv {
class Picture;
class VinkoBar;
class VinkoBull;
class VinkoButton;
class VinkoOption;
} // namespace zrv

namespace zrv::setup {

class Wizard;

class HotSpot;
class InstallThread;

// The install options page: what to install and where, then the install run.
class FrmSetup : public Page
{
    Q_OBJECT

public:
    explicit FrmSetup(Wizard& wizard);

    // Closes the welcome page it follows, then the texts.
    void load() override;

    // The two options that need a paying account: on and shown, or off and hidden with
    // their greyed pictures in their place.
    void offerPaidOptions(bool offered);

signals:
    // The install run starts fetching the release's files and waits for the receivers: a
    // Cancel clicked there is asked before the first download.
    void downloadsStarting();

protected:
    // Over the page's background the info bubble goes.
    void mouseMoveEvent(QMouseEvent* event) override;
    // During the run the close box asks, as Cancel does.
    bool closeBoxEndsProgram() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createOptions();
    void createFolderChoice();
    void loadTexts();
    void layOut();

    void onFolderOptionClicked(int index);
    void showInfo(int index);
    void onBrowse();
    void onBack();
    void installNow();
    void showRunLayout();
    bool ownFolderChosen() const;
    // Cancel during the run: a question first; Yes stops the run at its next step and
    // ends the program as cancelled once it has stopped.
    void askToCancel();
    void onRunFinished();
    void finishRun(const QStringList& failures);

    Wizard& m_wizard; // the install run's parts
    StepLabels m_steps;
    QLabel* m_info;
    std::array<QLabel*, 3> m_captions;
    std::array<HotSpot*, 3> m_moreInfo;
    Picture* m_alwaysInstalled;
    // Options 2 (Outlook Express account) and 3 (Office Outlook toolbar), by row.
    std::array<VinkoOption*, 2> m_paidOptions;
    std::array<Picture*, 2> m_paidOptionsDisabled;
    VinkoBull* m_bubble;
    std::array<QLabel*, 2> m_questions;
    std::array<VinkoOption*, 2> m_folderOptions;
    std::array<QLabel*, 2> m_folderLabels;
    QLineEdit* m_folder;
    VinkoButton* m_btonBrowse;
    VinkoBar* m_bar;
    VinkoButton* m_btonCancel;
    VinkoButton* m_btonBack;
    VinkoButton* m_btonInstallNow;
    // The install run, from "Install now" on.
    InstallThread* m_run = nullptr;
    bool m_askingToCancel = false;
};

} // namespace zrv::setup
