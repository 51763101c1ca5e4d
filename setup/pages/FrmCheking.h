#pragma once

#include "config/InstallTarget.h"
#include "pages/Page.h"

#include <array>

class QLabel;
class QTimer;

namespace zrv {
class VinkoButton;
class WebBrowser;
} // namespace zrv

namespace zrv::setup {

class Wizard;

// The check page: three marks ticked by a timer while the offer page loads behind it,
// then the account-type page.
class FrmCheking : public Page
{
    Q_OBJECT

public:
    static constexpr int DefaultTickIntervalMs = 1000;
    static constexpr int MarkCount = 3;

    explicit FrmCheking(Wizard& wizard);

    // Loads the offers page behind it and starts the checks' ticks.
    void load() override;

    // The timer's interval for pages loaded from now on; tests shorten it.
    static void setTickIntervalMs(int milliseconds);
    static int tickIntervalMs();

    // The markup of the progress animation's document.
    static QString progressDocument(const QString& pictureUrl);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void loadTexts();
    void showProgress();
    void setMarkTicked(int index, bool ticked);
    void onTick();
    void onNext();
    void onBack();

    QTimer* m_timer;
    VinkoButton* m_next;
    VinkoButton* m_back;
    QLabel* m_title;
    std::array<QLabel*, MarkCount> m_captions;
    std::array<QLabel*, MarkCount> m_unchecked;
    std::array<QLabel*, MarkCount> m_checked;
    QLabel* m_wait;
    WebBrowser* m_browser;
    QLabel* m_logo;
    qint16 m_counter = 0;
    const InstallTarget& m_target;
};

} // namespace zrv::setup
