#pragma once

#include "pages/Page.h"

#include <QPointer>
#include <functional>

class QFrame;
class QLabel;
class QTimer;

namespace zrv {
class VinkoBar;
class VinkoButton;
class WebBrowser;
} // namespace zrv

namespace zrv::setup {

class Wizard;

class StepsManager;

// The registration page: the service's sign-up pages in the browser, inside the
// wizard's own frame (Back, Next, Cancel, step counter, loading panel). The pages
// steer the frame through their hidden fields; Next runs the page's own submit script
// once the captures its step asks for have their answers.
class FrmRegistration : public Page
{
    Q_OBJECT

public:
    // How long a sign-up page may take to load before the page gives up on it.
    static constexpr int DefaultNavigationTimeoutMs = 60000;
    static void setNavigationTimeoutMs(int milliseconds);

    explicit FrmRegistration(Wizard& wizard);

    // The sign-up's browser and the texts.
    void load() override;

    // The registration type as decimal text ("1" to "4"), set by the offer page.
    void setTag(const QString& tag) { m_tag = tag; }
    QString tag() const { return m_tag; }
    // Starts the sign-up of the tag's registration type.
    void browse();

    void dispButton(bool backVisible, bool nextVisible);
    void manageButton();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Wizard& m_wizard; // its sign-up
    void createControls();
    void applyTexts();
    void onBeforeNavigate(const QUrl& url, bool* cancel);
    void onNavigateComplete();
    void onDocumentComplete();
    void onProgressChange(int progress, int progressMax);
    void onNavigationTimeout();
    void onNext();
    void onBack();
    void onCancel();
    // Runs the captures one after the other, then `then`; nothing runs for a page
    // that has gone meanwhile.
    void capture(QList<std::function<void(std::function<void()>)>> steps,
                 std::function<void()> then);
    void showLoading(bool loading);
    void submitFailed();
    void leaveToOfferPage();
    StepsManager* steps() const;

    QString m_tag;
    WebBrowser* m_browser;
    QFrame* m_browserFrame;
    QFrame* m_loadingPanel;
    VinkoBar* m_bar;
    QLabel* m_loadingTitle;
    QLabel* m_wait;
    QLabel* m_stepCounter;
    QLabel* m_logo;
    VinkoButton* m_buttonCancel;
    VinkoButton* m_buttonBack;
    VinkoButton* m_buttonNext;
    QTimer* m_navigationTimer;
    bool m_nextRunning = false;
};

} // namespace zrv::setup
