/*
 * For each of three languages, records an installation whose settings name that language, lets the
 * uninstaller put its question with no answer queued, then rebuilds the recorded box as a real
 * QMessageBox, shows it and saves its picture. The recorder keeps the text, style and title, and
 * prepareMessageBox turns them back into a window.
 */
#include "Uninstaller.h"
#include "machine/InstallJournal.h"
#include "registry/RegistryStore.h"
#include "support/PageScreenshot.h"
#include "support/TestApplication.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"
#include "widgets/QtWindowSystem.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zrv;

namespace {

// The confirmation as the uninstaller asks it, in the window a screen shows it in.
TEST(UninstallScreenshots, SavesTheConfirmationInThreeLanguages)
{
    test::application();
    for (const char* language : {"english", "french", "swedish"}) {
        SCOPED_TRACE(language);
        test::TestMachine tm;
        InstallJournal installation(tm.root());
        installation.open(QStringLiteral("SetupZI"));
        ASSERT_EQ(tm.machine().registry().createKeyAndSetValue(
                      HKEY_CURRENT_USER, "Software\\Zorva",
                      RegValue::string("language", QString::fromLatin1(language))),
                  0);
        // The language value is set between open and commit, so it belongs to the run the
        // uninstaller reads.
        installation.commit();
        MessageBoxRecorder boxes;
        // No answer is queued, so the question takes its default, No, and the run ends Declined.
        ASSERT_EQ(tools::Uninstaller(false).run(), tools::Uninstaller::Declined);
        ASSERT_EQ(boxes.messages().size(), 1);
        const RecordedMessage& asked = boxes.messages().first();

        QMessageBox window;
        prepareMessageBox(window, asked.text, asked.style, asked.title);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.defaultButton()->text(), QStringLiteral("No"));
        const QPixmap picture = test::pagePicture(window);
        // More than 20 colours shows the picture holds a drawn box, not an empty window.
        EXPECT_GT(test::colourCount(picture.toImage()), 20);
        const QString file =
            test::screenshotFile(QStringLiteral("uninstall-confirm-") + QLatin1String(language));
        EXPECT_TRUE(picture.save(file)) << file.toStdString();
    }
}

} // namespace
