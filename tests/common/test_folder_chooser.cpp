/*
 * Tests the folder chooser and the special-folder helpers on a test machine whose drive C maps to
 * a host folder. browseForFolder is first checked against a recorder that replays queued answers
 * as the dialog would. With no recorder and no display, the dialog must give nothing. The real
 * QFileDialog is then driven by a timer that finds it once it is modal and plays the user.
 * getFolderPath maps shell ids to Windows paths, and trimAtNull cuts text at its first zero
 * character.
 */
#include "SpecialFolders.h"
#include "support/TestApplication.h"
#include "support/TestMachine.h"
#include "widgets/FolderChooser.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace zrv;

namespace {

// A matching folder comes back in the case stored on disk, with no trailing backslash except at a
// drive root, and %ProgramFiles% is expanded. Cancel, another drive, climbing above the root, and
// a host path all give empty.
TEST(FolderChooser, TheRecorderAnswersAsTheDialogWould)
{
    test::TestMachine test;
    fs::create_directories(test.machine().mapPath("C:\\Program Files\\zorva"));
    FolderChooserRecorder recorder;
    const struct
    {
        const char* answer;
        const char* result;
    } cases[] = {
        {"c:\\program files\\ZORVA", "C:\\Program Files\\zorva"},
        {"C:\\Program Files\\", "C:\\Program Files"},
        {"%ProgramFiles%", "C:\\Program Files"},
        {"C:\\", "C:\\"},
        {"c:", "C:\\"},
        {"cancel", ""},
        {"D:\\", ""},
        {"C:\\..\\..", ""},
        {"/home", ""},
    };
    for (const auto& c : cases) {
        recorder.queueAnswer(c.answer);
        EXPECT_EQ(browseForFolder(nullptr, "choose setup path ..."), c.result) << c.answer;
    }
    // With no answer queued the call gives empty, yet it is still recorded, as the count of
    // requests shows.
    EXPECT_EQ(browseForFolder(nullptr, "nothing queued"), QString());
    ASSERT_EQ(recorder.requests().size(), std::size(cases) + 1);
    // Each request keeps its title and the resolved answer, not the text queued.
    EXPECT_EQ(recorder.requests().first().title, "choose setup path ...");
    EXPECT_EQ(recorder.requests().first().answer, "C:\\Program Files\\zorva");
}

TEST(FolderChooser, WithoutADisplayTheDialogIsCancelled)
{
    test::TestMachine test;
    test::application();
    EXPECT_EQ(browseForFolder(nullptr, "choose setup path ..."), QString());
}

// Runs the dialog and lets act() play the user once it is up; a dialog still open
// after the time-out is rejected, so a fault fails the test instead of hanging it.
QString runDialog(const std::function<void(QFileDialog&)>& act)
{
    test::application();
    QTimer poll;
    // Polls every 5 ms and stops before act, so act plays the user only once.
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll.stop();
            act(*dialog);
        }
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    // After 20 s the open modal is closed, so showFolderDialog returns and the test fails instead
    // of hanging.
    QObject::connect(&timeout, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the folder dialog did not close";
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    poll.start();
    timeout.start(20000);
    // showFolderDialog runs its own event loop, in which both timers fire.
    return showFolderDialog(nullptr, QStringLiteral("choose setup path ..."));
}

TEST(FolderChooser, TheDialogShowsDriveCAndGivesWindowsPaths)
{
    test::TestMachine test;
    Machine& machine = test.machine();
    fs::create_directories(machine.mapPath("C:\\Program Files\\zorva"));
    // driveLink is the host path standing for C:; selecting below it must yield the matching
    // Windows path.
    const QString drive = QString::fromStdString(machine.driveLink().string());
    const struct
    {
        QString select; // empty: cancel
        const char* result;
    } cases[] = {
        {drive + "/Program Files/zorva", "C:\\Program Files\\zorva"},
        {drive, "C:\\"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select.toStdString());
        QString sidebarName;
        const QString result = runDialog([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "choose setup path ...");
            EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
            // The first sidebar entry is read before answering; each case expects "C:".
            if (auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar")))
                sidebarName = sidebar->model()->index(0, 0).data().toString();
            if (c.select.isEmpty()) {
                dialog.reject();
                return;
            }
            dialog.selectFile(c.select);
            static_cast<QDialog&>(dialog).accept(); // what the Choose button does
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(sidebarName, "C:");
    }
}

TEST(SpecialFolders, GetFolderPathAnswersTheShellIdentifiers)
{
    test::TestMachine test;
    const struct
    {
        std::int32_t id;
        const char* path;
    } cases[] = {
        {0, "C:\\Documents and Settings\\User\\Desktop"},
        {2, "C:\\Documents and Settings\\User\\Start Menu\\Programs"},
        {37, "C:\\WINDOWS\\system32"},
        {38, "C:\\Program Files"},
        {43, "C:\\Program Files\\Common Files"},
        {36, ""},
        {-1, ""},
    };
    // The listed ids give fixed paths; 36 and -1 are not known and give empty.
    for (const auto& c : cases)
        EXPECT_EQ(getFolderPath(c.id, 0), c.path) << c.id;
}

TEST(SpecialFolders, TrimAtNullCutsAtTheFirstZero)
{
    const QChar zero(0);
    EXPECT_EQ(trimAtNull(QStringLiteral("C:\\WINDOWS") + zero + zero + "junk"), "C:\\WINDOWS");
    EXPECT_EQ(trimAtNull(QString(zero) + "x"), QString());
    EXPECT_EQ(trimAtNull("no zero"), "no zero");
    EXPECT_EQ(trimAtNull(QString()), QString());
}

} // namespace
