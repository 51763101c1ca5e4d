/*
 * Sets up every wizard page as a fixed-size window that is centred on the primary screen each time
 * it is shown and deleted once a close is accepted. A close started by PageFlow always goes
 * through. A close from the user's close box is refused while a network wait is under way, or when
 * the page refuses it; otherwise it ends the program as cancelled.
 */
#include "pages/Page.h"

#include "Twips.h"
#include "pages/NetworkWait.h"
#include "pages/Wizard.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace zrv::setup {

Page::Page(Wizard& wizard, const QString& formName, QSize twips)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_flow(wizard.flow), m_words(wizard.language), m_twips(twips)
{
    setObjectName(formName);
    // Once a close is accepted the page is deleted, and the QPointer that PageFlow holds for it
    // becomes null.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsToPixels(twips.width()), twipsToPixels(twips.height()));
}

void Page::showEvent(QShowEvent* event)
{
    // Centring uses the available area, which leaves out the taskbar. With no primary screen the
    // page keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QWidget::showEvent(event);
}

void Page::closeEvent(QCloseEvent* event)
{
    // A page that waits on the service is still on the stack below the wait.
    if (!m_closingByFlow && (waitingOnNetwork() || !closeBoxEndsProgram())) {
        event->ignore();
        return;
    }
    event->accept();
    // The user closed the page, so the whole program ends as cancelled; endProgram flags the other
    // pages and closes them.
    if (!m_closingByFlow)
        m_flow.endProgram(PageFlow::Cancelled);
}

} // namespace zrv::setup
