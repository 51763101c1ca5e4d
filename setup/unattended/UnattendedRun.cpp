/*
 * Drives the setup wizard from an AnswerFile: every TickMs a timer finds the visible Page and acts
 * on it, once per page through actOnce, or once per sign-up step through registrationStep. Message
 * boxes are answered from the file's Messages, with install notices defaulting to Ok, and a box
 * with no answer stops the run. stop keeps the first failure, halts the timer and ends the flow as
 * failed; exitStatus later turns that failure, or the last message that is not a notice, into the
 * program's status. m_busy, m_acted, m_stepKey and m_sinceChange are the state that ticks share,
 * both to avoid acting twice and to detect a stall.
 */
#include "unattended/UnattendedRun.h"

#include "VinkoOption.h"
#include "browser/WebBrowser.h"
#include "install/InstallNotices.h"
#include "install/Installation.h"
#include "pages/FrmSetup.h"
#include "pages/NetworkWait.h"
#include "pages/Page.h"
#include "pages/PageFlow.h"
#include "unattended/ControlGestures.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>

namespace zrv::setup {
namespace {

constexpr int TickMs = 100;
// A page of the service may take its time; a wizard that shows nothing new for this
// long is stuck.
constexpr qint64 StallMs = 300000;
// The sign-up pages of any offer are few; more steps than this go round in a circle.
constexpr int MaxSignupSteps = 40;

// Indexed by offer minus one, so offer 2 clicks the second button.
const char* const OfferButtons[] = {"CdRelease_3_buttonFree", "CdRelease_3_buttonMax",
                                    "CdRelease_3_buttonPersonal", "CdRelease_3_buttonTrial"};

// Returns the first visible top-level Page, or null when none is shown, for example between pages.
Page* shownPage()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* page = qobject_cast<Page*>(window);
        if (page && page->isVisible())
            return page;
    }
    return nullptr;
}

// With an index, only a child whose "Index" property equals it is returned, which tells apart
// controls that share a name. Returns null when no child matches; clickControl, typeText and
// chooseItem do nothing with null.
template <class Control = QWidget> Control* control(Page& page, const char* name, int index = -1)
{
    for (Control* found : page.findChildren<Control*>(QLatin1String(name))) {
        if (index < 0 || found->property("Index").toInt() == index)
            return found;
    }
    return nullptr;
}

// Clicks an option box until it shows the value; a hidden one is left alone.
void setOption(Page& page, const char* name, bool value, int index = -1)
{
    // A single click is relied on to flip the value; a missing option is skipped.
    auto* option = control<VinkoOption>(page, name, index);
    if (option && option->isVisible() && option->value() != value)
        clickControl(option);
}

// Sets the sign-up page's fields that it has, by id or name.
QString fillScript(const QList<std::pair<QString, QString>>& form)
{
    // Fields go into the script as JSON, so quotes and backslashes in values are escaped. Each
    // field is found by id, or else by the first element of that name, and a field the page lacks
    // is skipped; check boxes and radios are checked only for "yes" in any case.
    QJsonArray fields;
    for (const auto& [name, value] : form)
        fields.append(QJsonArray{name, value});
    return QStringLiteral(
               "(function(fields){for(const [k,v] of fields){"
               "const f=document.getElementById(k)||document.getElementsByName(k)[0];"
               "if(!f)continue;"
               "if(f.type==='checkbox'||f.type==='radio')f.checked=(v.toLowerCase()==='yes');"
               "else f.value=v;}})(%1);")
        .arg(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
}

// The install page's run works on a thread of its own while its progress bar shows.
bool installRunning(Page& page)
{
    // Only frmSetup is searched for the bar, so this is false on every other page.
    const QWidget* bar =
        page.objectName() == QLatin1String("frmSetup") ? control(page, "VinkoBar1") : nullptr;
    return bar && bar->isVisible();
}

QString describe(const RecordedMessage& message)
{
    return QStringLiteral("%1: %2: %3").arg(message.id, message.title, message.text);
}

} // namespace

UnattendedRun::UnattendedRun(AnswerFile answers, PageFlow& flow)
    : m_answers(std::move(answers)), m_flow(flow)
{
    // The file's answers are registered first, so the notice loop below adds Ok only where the
    // file gave no answer.
    for (auto it = m_answers.messages.cbegin(); it != m_answers.messages.cend(); ++it)
        m_boxes.setStandingAnswer(it.key(), it.value());
    Installation::instance().setCauseHandler([](const QString& cause) {
        std::fprintf(stderr, "SetupZI: cause: %s\n", qUtf8Printable(cause));
    });
    // Notices tell what happened and ask nothing; they never stop a run.
    for (const QString& notice : InstallNoticeIds) {
        if (!m_answers.messages.contains(notice))
            m_boxes.setStandingAnswer(notice, MsgBox::Ok);
    }
    m_boxes.onUnanswered([this](const RecordedMessage& message) {
        stop(QStringLiteral("the answer file has no answer for message %1").arg(describe(message)));
    });
    // The chosen folder is queued in m_folders ahead of the browse click that installOptions
    // makes.
    if (!m_answers.folder.isEmpty())
        m_folders.queueAnswer(m_answers.folder);
    m_sinceChange.start();
    connect(&m_timer, &QTimer::timeout, this, &UnattendedRun::tick);
    m_timer.start(TickMs);
}

void UnattendedRun::log(const QString& what) const
{
    std::printf("SetupZI: %s\n", qUtf8Printable(what));
    std::fflush(stdout);
}

void UnattendedRun::stop(const QString& reason)
{
    // Only the first reason is kept, so the report names the first problem and not its
    // consequences.
    if (!m_failure.isEmpty())
        return;
    m_failure = reason;
    m_timer.stop();
    m_flow.endProgram(PageFlow::Failed);
}

void UnattendedRun::tick()
{
    // A page that waits on the service is still running its step; each transfer ends by
    // a deadline of its own (HttpTimeouts), so the wait does too.
    if (m_busy || waitingOnNetwork() || m_flow.ended())
        return;
    Page* page = shownPage();
    // A new page resets the once-per-page flag, the sign-up step key and the stall clock.
    if (page != m_current) {
        m_current = page;
        m_acted = false;
        m_stepKey.clear();
        m_sinceChange.restart();
        if (page)
            log(QStringLiteral("page %1").arg(page->objectName()));
    }
    // Each transfer and each wait for a registration of the install run ends by a
    // deadline of its own, so the run does too.
    if (page && installRunning(*page))
        m_sinceChange.restart();
    if (m_sinceChange.elapsed() > StallMs) {
        // StallMs of 300000 is reported as 5 minutes.
        stop(QStringLiteral("nothing happened for %1 minutes on page %2")
                 .arg(StallMs / 60000)
                 .arg(page ? page->objectName() : QStringLiteral("(none shown)")));
        return;
    }
    if (page)
        actOn(*page);
}

void UnattendedRun::actOn(Page& page)
{
    const QString name = page.objectName();
    // Registration is handled on every tick, because its steps change inside one page.
    if (name == QLatin1String("frm_registration")) {
        registrationStep(page);
        return;
    }
    // The check page moves on by its own timer.
    if (m_acted || name == QLatin1String("frm_cheking"))
        return;
    // Set before acting, so a step that fails or is slow is not retried on the next tick.
    m_acted = true;
    const QPointer<Page> acted(&page);
    if (!actOnce(page))
        return;
    // Every other page's step runs within the click, but the install run's: a page still
    // shown did not move on.
    if (acted && acted->isVisible() && !installRunning(*acted) && !m_flow.ended()) {
        const QList<RecordedMessage>& shown = m_boxes.messages();
        stop(QStringLiteral("the wizard stayed on page %1%2")
                 .arg(name, shown.isEmpty()
                                ? QString()
                                : QStringLiteral(" after message ") + describe(shown.last())));
    }
}

// Returns false only after it has already stopped the run, so actOn skips its check that the page
// moved on.
bool UnattendedRun::actOnce(Page& page)
{
    const QString name = page.objectName();
    const bool newAccount = m_answers.account == AnswerFile::Account::New;
    if (name == QLatin1String("FrmSelectLanguage")) {
        if (!chooseItem(control<QComboBox>(page, "Combo1"), m_answers.language)) {
            stop(QStringLiteral("the language list has no item %1").arg(m_answers.language));
            return false;
        }
        log(QStringLiteral("chose %1").arg(m_answers.language));
        clickControl(control(page, "btonNext"));
    } else if (name == QLatin1String("frm_type")) {
        log(newAccount ? QStringLiteral("chose a new account")
                       : QStringLiteral("chose an existing account"));
        clickControl(control(page, newAccount ? "ButtonInstallZI" : "buttonRegister"));
    } else if (name == QLatin1String("frm_choice")) {
        log(QStringLiteral("chose offer %1").arg(m_answers.offer));
        clickControl(control(page, OfferButtons[m_answers.offer - 1]));
    } else if (name == QLatin1String("frm_RegistrationOk")) {
        clickControl(control(page, "VinkoButton1"));
    } else if (name == QLatin1String("FrmWelcome")) {
        clickControl(control(page, "btonNext"));
    } else if (name == QLatin1String("Frmsignup")) {
        // For a new account the fields keep what the page put in them; Text1 is logged either way.
        if (!newAccount) {
            typeText(control<QLineEdit>(page, "Text1"), m_answers.address);
            typeText(control<QLineEdit>(page, "Text2"), m_answers.password);
        }
        log(QStringLiteral("account %1").arg(control<QLineEdit>(page, "Text1")->text()));
        clickControl(control(page, "btonNext"));
    } else if (name == QLatin1String("frmSetup")) {
        installOptions(page);
    } else if (name == QLatin1String("FrmSuccess")) {
        successChoices(page);
    } else {
        stop(QStringLiteral("no answers for page %1").arg(name));
        return false;
    }
    return true;
}

void UnattendedRun::registrationStep(Page& page)
{
    auto* loading = control<QFrame>(page, "Frame2");
    auto* counter = control<QLabel>(page, "CdRelease_3_steps");
    auto* next = control(page, "ButtonNext");
    auto* browser = control<WebBrowser>(page, "WebBrowser1");
    // Acts only when the loading frame is hidden, Next is shown and enabled, and the step counter
    // shows text.
    if (!loading || !counter || !next || !browser || loading->isVisible() || !next->isVisible() ||
        !next->isEnabled() || counter->text().isEmpty())
        return;
    // The key joins the counter text and the browser's URL. A key equal to the last one means this
    // step was already filled and its page has not moved on yet.
    const QString key = counter->text() + u'|' + browser->locationUrl().toString();
    if (key == m_stepKey)
        return;
    // m_steps counts over the whole run, so the 41st step stops it.
    if (++m_steps > MaxSignupSteps) {
        stop(QStringLiteral("the sign-up pages go round in a circle at step %1")
                 .arg(counter->text()));
        return;
    }
    // Holds off further ticks until the script's callback has run.
    m_busy = true;
    const QPointer<Page> shown(&page);
    browser->runScript(fillScript(m_answers.form),
                       [this, shown, key, counter](bool, const QVariant&) {
                           m_busy = false;
                           // The page may have gone before the callback comes, and ButtonNext is
                           // looked up again at that point.
                           if (!shown || !shown->isVisible())
                               return;
                           m_stepKey = key;
                           m_sinceChange.restart();
                           log(QStringLiteral("sign-up step %1").arg(counter->text()));
                           clickControl(control(*shown, "ButtonNext"));
                       });
}

void UnattendedRun::installOptions(Page& page)
{
    setOption(page, "VinkoOption2", m_answers.outlookExpressAccount);
    setOption(page, "VinkoOption1", m_answers.officeOutlookToolbar);
    if (!m_answers.folder.isEmpty()) {
        // A chosen folder selects the option with Index 1 among those named option1, then clicks
        // browse, which takes the folder queued in the constructor.
        setOption(page, "option1", true, 1);
        clickControl(control(page, "btonBrowse"));
    }
    log(QStringLiteral("install into %1")
            .arg(m_answers.folder.isEmpty() ? QStringLiteral("the default folder")
                                            : m_answers.folder));
    // The run waits where its downloads start until the click has been answered: no
    // download is too fast for it.
    auto* setupPage = qobject_cast<FrmSetup*>(&page);
    // Connected before the Install click so the signal cannot be missed; single-shot, so only the
    // first downloadsStarting leads to a cancel.
    if (m_answers.cancelDuringDownloads && setupPage)
        connect(
            setupPage, &FrmSetup::downloadsStarting, this,
            [this, setupPage] { cancelInstall(*setupPage); }, Qt::SingleShotConnection);
    clickControl(control(page, "btonInstallNow"));
}

void UnattendedRun::cancelInstall(Page& page)
{
    log(QStringLiteral("cancel the installation while its files are fetched"));
    clickControl(control(page, "btonCancel"));
}

void UnattendedRun::successChoices(Page& page)
{
    setOption(page, "checkZorvaLive", m_answers.trayShortcut);
    setOption(page, "checkEdrive", m_answers.driveShortcut);
    if (m_answers.mailClient)
        chooseItem(control<QComboBox>(page, "Combo1"), *m_answers.mailClient);
    log(m_answers.finishNow ? QStringLiteral("finish now") : QStringLiteral("finish later"));
    clickControl(control(page, m_answers.finishNow ? "btonRestartNow" : "btonLater"));
}

int UnattendedRun::exitStatus(int flowStatus) const
{
    const RecordedMessage* cause = nullptr;
    // Every recorded message is logged, and the last one that is not an install notice becomes the
    // cause.
    for (const RecordedMessage& message : m_boxes.messages()) {
        log(QStringLiteral("message %1 answered %2").arg(describe(message)).arg(message.answer));
        if (!InstallNoticeIds.contains(message.id))
            cause = &message;
    }
    if (m_failure.isEmpty() && flowStatus == PageFlow::Finished)
        return PageFlow::Finished;
    const QString reason =
        !m_failure.isEmpty() ? m_failure
        : !cause             ? QStringLiteral("the wizard ended with status %1").arg(flowStatus)
                             : QStringLiteral("the wizard ended after message ") + describe(*cause);
    std::fprintf(stderr, "SetupZI: %s\n", qUtf8Printable(reason));
    // A failure recorded while the flow reports Finished becomes Failed; any other status is
    // passed through unchanged.
    return flowStatus == PageFlow::Finished ? PageFlow::Failed : flowStatus;
}

} // namespace zrv::setup
