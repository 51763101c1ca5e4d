#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

namespace zrv {

// Styles and answers of the platform's message box, with the platform's values.
namespace MsgBox {
// One set of constants, so that buttons, icon and default button combine with "|".
enum : int {
    OkOnly = 0,
    OkCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
    DefaultButton1 = 0,
    DefaultButton2 = 256,
    DefaultButton3 = 512,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
};
} // namespace MsgBox

// Shows a modal message box and returns the button chosen. An empty title shows the
// application's name. id names the box (page and purpose) so that a recorder can
// answer it by name. With a recorder installed, the recorder answers instead; with no
// display, the box is written to stderr as "message: TITLE: TEXT" and the default
// button answers. Asked on another thread, the box is shown, or answered, on the
// application's thread.
int msgBox(const QString& text, int style = MsgBox::OkOnly, const QString& title = {},
           const QString& id = {});

// True when a modal window can be shown to a person (a real screen, not offscreen).
bool hasDisplay();

// The answers a box of this style offers, in button order, and the one it preselects.
std::vector<int> messageBoxButtons(int style);
int defaultMessageBoxAnswer(int style);

// One box as it was asked for.
struct RecordedMessage
{
    QString text;
    int style = 0;
    QString title;
    int answer = 0;
    QString id;
};

// Answers every box from a queue (the default button once the queue is empty) and
// records it; for tests and unattended runs. Answers queued for a box's id come first. One recorder
// at a time, for its lifetime.
class MessageBoxRecorder
{
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void queueAnswer(int answer);
    void queueAnswer(const QString& id, int answer);
    // The answer to every box of the id, once its queued answers are used.
    void setStandingAnswer(const QString& id, int answer);
    // Called, after the box is recorded, for a box that nothing above answers; the box
    // then takes its default button.
    void onUnanswered(std::function<void(const RecordedMessage&)> handler)
    {
        m_unanswered = std::move(handler);
    }
    const QList<RecordedMessage>& messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

    int answer(const QString& text, int style, const QString& title, const QString& id = {});

private:
    QList<int> m_answers;
    QHash<QString, QList<int>> m_answersById;
    QHash<QString, int> m_standingAnswers;
    std::function<void(const RecordedMessage&)> m_unanswered;
    QList<RecordedMessage> m_messages;
};

} // namespace zrv
