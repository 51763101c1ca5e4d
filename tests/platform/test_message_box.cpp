/*
 * Tests msgBox, the platform's message box call, with and without a MessageBoxRecorder. While a
 * recorder exists, each box is recorded with its text, title, answer and id, and answered from the
 * recorder's queue first, then with the default button that its style picks. With no recorder and
 * no display, the box is written to stderr and answered with its default at once. A box asked on a
 * worker thread is answered on the application thread.
 */
#include "support/OtherThread.h"
#include "support/TestApplication.h"
#include "ui/MessageBox.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace zrv;

TEST(MessageBox, RecorderAnswersFromItsQueueThenWithTheDefaultButton)
{
    MessageBoxRecorder recorder;
    // The queued No is used by the first box only; every box after it gets its default button.
    recorder.queueAnswer(MsgBox::No);
    EXPECT_EQ(msgBox(QStringLiteral("Again?"), MsgBox::YesNo | MsgBox::Question,
                     QStringLiteral("Zorva Inside")),
              MsgBox::No);
    struct Case
    {
        int style;
        int expected;
    };
    // The default is the style's first button unless DefaultButton2 or DefaultButton3 picks
    // another; DefaultButton3 on the one-button OkOnly falls back to Ok.
    const Case defaults[] = {
        {MsgBox::OkOnly, MsgBox::Ok},
        {MsgBox::YesNo, MsgBox::Yes},
        {MsgBox::YesNo | MsgBox::DefaultButton2, MsgBox::No},
        {MsgBox::YesNoCancel | MsgBox::DefaultButton3, MsgBox::Cancel},
        {MsgBox::RetryCancel | MsgBox::Critical, MsgBox::Retry},
        {MsgBox::OkOnly | MsgBox::DefaultButton3, MsgBox::Ok},
    };
    for (const Case& c : defaults)
        EXPECT_EQ(msgBox(QStringLiteral("x"), c.style), c.expected) << c.style;

    // Seven records: the queued box plus the six default cases, each kept in the order asked.
    ASSERT_EQ(recorder.messages().size(), 7);
    EXPECT_EQ(recorder.messages()[0].text, QStringLiteral("Again?"));
    EXPECT_EQ(recorder.messages()[0].title, QStringLiteral("Zorva Inside"));
    EXPECT_EQ(recorder.messages()[0].answer, MsgBox::No);
}

TEST(MessageBox, EmptyTitleShowsTheApplicationName)
{
    // With no title passed, the recorded title is the application name set here.
    QCoreApplication::setApplicationName(QStringLiteral("SetupZI"));
    MessageBoxRecorder recorder;
    msgBox(QStringLiteral("hello"));
    EXPECT_EQ(recorder.messages().at(0).title, QStringLiteral("SetupZI"));
}

TEST(MessageBox, WithoutADisplayTheBoxGoesToStderrAndNeverBlocks)
{
    test::application(); // offscreen: no display to show a modal box on
    testing::internal::CaptureStderr();
    // OkCancel with DefaultButton2 must come back Cancel, the default, without waiting for anyone
    // to answer.
    const int answer =
        msgBox(QStringLiteral("Release File  failure"), MsgBox::OkCancel | MsgBox::DefaultButton2,
               QStringLiteral("Zorva Inside"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, MsgBox::Cancel);
    EXPECT_EQ(err, "message: Zorva Inside: Release File  failure\n");
}

TEST(MessageBox, ABoxAskedOnAnotherThreadIsAnsweredOnTheApplicationThread)
{
    test::application();
    MessageBoxRecorder recorder;
    // An answer queued under an id goes only to the box asked with that id; the second box has no
    // id and so stays unanswered.
    recorder.queueAnswer(QStringLiteral("worker.ask"), MsgBox::No);
    QThread* answeredOn = nullptr;
    // The callback runs for the unanswered box and notes the thread it runs on.
    recorder.onUnanswered([&](const RecordedMessage&) { answeredOn = QThread::currentThread(); });
    int asked = 0;
    int unanswered = 0;
    ASSERT_TRUE(test::runOnOtherThread([&] {
        asked = msgBox(QStringLiteral("Stop?"), MsgBox::YesNo, QStringLiteral("Zorva Inside"),
                       QStringLiteral("worker.ask"));
        // Unanswered, this box gets its DefaultButton2, which for YesNo is No.
        unanswered = msgBox(QStringLiteral("Go on?"), MsgBox::YesNo | MsgBox::DefaultButton2);
    }));
    EXPECT_EQ(asked, MsgBox::No);
    EXPECT_EQ(unanswered, MsgBox::No);
    // The callback ran on the test's thread, not on the worker that asked.
    EXPECT_EQ(answeredOn, QThread::currentThread());
    ASSERT_EQ(recorder.messages().size(), 2);
    EXPECT_EQ(recorder.messages()[0].id, QStringLiteral("worker.ask"));
}
