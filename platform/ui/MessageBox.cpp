/*
 * Routes a message box to whoever answers it: first the application thread, then an installed
 * recorder, then stderr when there is no display, then the window system. messageBoxButtons and
 * defaultMessageBoxAnswer read the button set and the preselected button from the style bits. That
 * same default answers every box that nothing else answers.
 */
#include "ui/MessageBox.h"

#include "ui/ApplicationThread.h"
#include "ui/WindowSystem.h"

#include <QCoreApplication>
#include <cstdio>
#include <vector>

namespace zrv {
namespace {

MessageBoxRecorder* g_recorder = nullptr;

} // namespace

std::vector<int> messageBoxButtons(int style)
{
    // Only the low four bits choose the buttons; 0 and values above 5 give a single Ok.
    switch (style & 0xF) {
    case MsgBox::OkCancel:
        return {MsgBox::Ok, MsgBox::Cancel};
    case MsgBox::AbortRetryIgnore:
        return {MsgBox::Abort, MsgBox::Retry, MsgBox::Ignore};
    case MsgBox::YesNoCancel:
        return {MsgBox::Yes, MsgBox::No, MsgBox::Cancel};
    case MsgBox::YesNo:
        return {MsgBox::Yes, MsgBox::No};
    case MsgBox::RetryCancel:
        return {MsgBox::Retry, MsgBox::Cancel};
    default:
        return {MsgBox::Ok};
    }
}

int defaultMessageBoxAnswer(int style)
{
    const auto buttons = messageBoxButtons(style);
    // Bits 8 and 9 pick the button. YesNo | DefaultButton2 is 260: buttons Yes and No, index 1,
    // answer No (7). YesNo | DefaultButton3 asks for index 2, past the end, so the answer is Yes.
    const std::size_t index = static_cast<std::size_t>((style >> 8) & 0x3);
    return buttons[index < buttons.size() ? index : 0];
}

namespace {

QString effectiveTitle(const QString& title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

} // namespace

bool hasDisplay()
{
    return windowSystem() && windowSystem()->hasDisplay();
}

int msgBox(const QString& text, int style, const QString& title, const QString& id)
{
    if (!onApplicationThread()) {
        // The recorder and the windows belong to the application's thread; a box it
        // refuses takes its default button, as without a display.
        int answer = defaultMessageBoxAnswer(style);
        callOnApplicationThread([&] { answer = msgBox(text, style, title, id); });
        return answer;
    }
    const QString shownTitle = effectiveTitle(title);
    // The recorder comes before the display check, so a recorder answers even where a screen
    // exists.
    if (g_recorder)
        return g_recorder->answer(text, style, shownTitle, id);
    if (!hasDisplay()) {
        std::fprintf(stderr, "message: %s: %s\n", qUtf8Printable(shownTitle), qUtf8Printable(text));
        return defaultMessageBoxAnswer(style);
    }
    return windowSystem()->showMessageBox(text, style, shownTitle);
}

MessageBoxRecorder::MessageBoxRecorder()
{
    g_recorder = this;
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    // Leaves a newer recorder installed when this one ends after it.
    if (g_recorder == this)
        g_recorder = nullptr;
}

void MessageBoxRecorder::queueAnswer(int answer)
{
    m_answers.append(answer);
}

void MessageBoxRecorder::queueAnswer(const QString& id, int answer)
{
    m_answersById[id].append(answer);
}

void MessageBoxRecorder::setStandingAnswer(const QString& id, int answer)
{
    m_standingAnswers.insert(id, answer);
}

int MessageBoxRecorder::answer(const QString& text, int style, const QString& title,
                               const QString& id)
{
    QList<int>& forId = m_answersById[id];
    const auto standing = m_standingAnswers.constFind(id);
    bool answered = true;
    int given = defaultMessageBoxAnswer(style);
    // The order is the id's queue, then the id's standing answer, then the shared queue; boxes
    // without an id use only the shared queue. Only the last case counts as unanswered.
    if (!id.isEmpty() && !forId.isEmpty())
        given = forId.takeFirst();
    else if (!id.isEmpty() && standing != m_standingAnswers.constEnd())
        given = *standing;
    else if (!m_answers.isEmpty())
        given = m_answers.takeFirst();
    else
        answered = false;
    m_messages.append({text, style, title, given, id});
    if (!answered && m_unanswered)
        m_unanswered(m_messages.constLast());
    return given;
}

} // namespace zrv
