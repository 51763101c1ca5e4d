/*
 * Tests the information window the engine reports into. InformationWindow::instance creates the
 * window when none exists, existing returns it without creating one, and releaseView hands out
 * that same window as a ReleaseView. SetUp and TearDown close any window and flush deferred
 * deletions, so each test starts with none. The tests cover the design layout, captions that gain
 * appended values, rows that follow the two design rows, use from another thread, a fresh window
 * after closing, column auto-sizing and the plain-text form.
 */
#include "InformationWindow.h"
#include "support/OtherThread.h"
#include "support/TestApplication.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTableWidget>
#include <QThread>
#include <gtest/gtest.h>

namespace zrv {
namespace {

class InformationWindowTest : public ::testing::Test
{
protected:
    // Widgets need the application object, which is created once for the suite.
    static void SetUpTestSuite() { test::application(); }

    // Each test starts without a window, as a fresh process does.
    void SetUp() override { discardWindow(); }
    void TearDown() override { discardWindow(); }

    static void discardWindow()
    {
        if (InformationWindow* window = InformationWindow::existing())
            window->close();
        // Any window queued for deferred deletion is deleted here, so existing must then report
        // none.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(InformationWindow::existing(), nullptr);
    }
};

TEST_F(InformationWindowTest, FirstUseCreatesTheDesignWindowHidden)
{
    InformationWindow* window = InformationWindow::instance();
    ASSERT_NE(window, nullptr);
    // releaseView returns the window itself, not a separate adapter.
    EXPECT_EQ(&releaseView(), static_cast<ReleaseView*>(window));
    EXPECT_EQ(window->objectName(), "frmInformations");
    EXPECT_EQ(window->windowTitle(), "Informations");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(409, 322));
    // The window starts with the header row and the design row, every cell empty.
    EXPECT_EQ(window->rowCount(), 2);
    for (int column = 0; column < InformationWindow::ColumnCount; ++column) {
        EXPECT_EQ(window->cell(0, column), "");
        EXPECT_EQ(window->cell(1, column), "");
    }
    const QTableWidget* grid = window->findChild<QTableWidget*>("grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columnCount(), 4);
    // The grid sits below the captions at a fixed design geometry.
    EXPECT_EQ(grid->geometry(), QRect(8, 112, 397, 204));
}

TEST_F(InformationWindowTest, ValuesAreAppendedBehindTheDesignCaptions)
{
    struct Case
    {
        const char* label;
        const char* design;
    };
    const Case cases[] = {
        {"lbl_version", "Version :"},   {"lbm_author", "Author :"},
        {"lbl_date", "Date :"},         {"lbm_time", "Time :"},
        {"lbl_type", "Type :"},         {"lbl_description", "Description :"},
        {"lbl_language", "Language :"},
    };
    InformationWindow* window = InformationWindow::instance();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // Each label starts with its design caption, for example lbl_version reads "Version :"
        // before anything is appended.
        EXPECT_EQ(window->caption(each.label), each.design);
        EXPECT_NE(window->findChild<QLabel*>(each.label), nullptr);
    }
    window->appendToCaption("lbl_version", "12");
    EXPECT_EQ(window->caption("lbl_version"), "Version :12");
    // A second view on a window still open appends behind the first values.
    window->appendToCaption("lbl_version", "13");
    EXPECT_EQ(window->caption("lbl_version"), "Version :1213");
    // An unknown label changes nothing and reads back as an empty caption.
    window->appendToCaption("lbl_nothing", "x");
    EXPECT_EQ(window->caption("lbl_nothing"), "");
}

TEST_F(InformationWindowTest, RowsAccumulateAfterTheDesignRowsAndCanBeRemoved)
{
    // No window exists yet; releaseView creates one, which existing then returns.
    releaseView().addInfoRow("a.dll", "1.0", "First", "");
    releaseView().addInfoRow("b.xml", "7", "Second", "http://h/files/");
    InformationWindow* window = InformationWindow::existing();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->rowCount(), 4);
    EXPECT_EQ(window->cell(2, 0), "a.dll");
    EXPECT_EQ(window->cell(3, 1), "7");
    EXPECT_EQ(window->cell(3, 2), "Second");
    EXPECT_EQ(window->cell(3, 3), "http://h/files/");
    const QTableWidget* grid = window->findChild<QTableWidget*>("grid");
    // Adding rows leaves the grid's current column at the first one.
    EXPECT_EQ(grid->currentColumn(), 0);

    // Removing design row 1 shifts a.dll from index 2 to index 1, and the count goes from 4 to 3.
    window->removeRow(1);
    ASSERT_EQ(window->rowCount(), 3);
    EXPECT_EQ(window->cell(1, 0), "a.dll");
    window->removeRow(0); // the header row stays
    EXPECT_EQ(window->rowCount(), 3);
}

// An engine driven from another thread: the window is still the application thread's.
TEST_F(InformationWindowTest, AnotherThreadsViewWorksWithTheApplicationThreadsWindow)
{
    int rows = 0;
    // The lambda runs on another thread; its result is asserted so a failed run stops the test.
    ASSERT_TRUE(test::runOnOtherThread([&rows] {
        ReleaseView& view = releaseView();
        view.appendToCaption("lbl_type", "update");
        view.addInfoRow("a.dll", "1.0", "First", "");
        rows = view.rowCount();
    }));
    InformationWindow* window = InformationWindow::existing();
    ASSERT_NE(window, nullptr);
    // The window's thread affinity stays with the test's thread, even though the other thread
    // created it through releaseView.
    EXPECT_EQ(window->thread(), QThread::currentThread());
    // Three rows: the two design rows plus the row added on the other thread.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(window->cell(2, 0), "a.dll");
    EXPECT_EQ(window->caption("lbl_type"), "Type :update");
}

TEST_F(InformationWindowTest, ClosingDiscardsCaptionsAndRows)
{
    InformationWindow* window = InformationWindow::instance();
    window->appendToCaption("lbl_type", "update");
    window->addInfoRow("a.dll", "1", "d", "");
    window->showModeless();
    EXPECT_TRUE(window->isVisible());
    window->close();
    // The next use, even before the old window is deleted, gets a fresh one.
    InformationWindow* fresh = InformationWindow::instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->caption("lbl_type"), "Type :");
    EXPECT_EQ(fresh->rowCount(), 2);
    EXPECT_FALSE(fresh->isVisible());
}

TEST_F(InformationWindowTest, AutoSizeFitsTheWidestTextPlusW)
{
    InformationWindow* window = InformationWindow::instance();
    window->addInfoRow("short", "1.0.0.1234", "", "http://example.test/a/long/folder/");
    window->addInfoRow("a_much_longer_name.dll", "2", "", "");
    window->autoSizeColumns();
    const QFontMetrics metrics = window->fontMetrics();
    // Each column is sized to its widest text plus the width of "W". A column holding only empty
    // cells therefore gets exactly that width.
    const int w = metrics.horizontalAdvance("W");
    EXPECT_EQ(window->columnWidth(0), metrics.horizontalAdvance("a_much_longer_name.dll") + w);
    EXPECT_EQ(window->columnWidth(1), metrics.horizontalAdvance("1.0.0.1234") + w);
    EXPECT_EQ(window->columnWidth(2), w); // empty cells only
    EXPECT_EQ(window->columnWidth(3),
              metrics.horizontalAdvance("http://example.test/a/long/folder/") + w);
}

TEST_F(InformationWindowTest, TextListsCaptionsThenNonEmptyRows)
{
    InformationWindow* window = InformationWindow::instance();
    window->appendToCaption("lbl_version", "12");
    window->appendToCaption("lbl_language", "english");
    window->addInfoRow("a.dll", "1.0", "Mail add-in", "");
    // The text lists the seven captions in design order, each with its appended value, and then
    // one line per non-empty row. Cells are joined by tabs, each line ends in a tab and newline,
    // and the two empty design rows are left out.
    EXPECT_EQ(window->text(), "Version :12\nAuthor :\nDate :\nTime :\nType :\nDescription :\n"
                              "Language :english\na.dll\t1.0\tMail add-in\t\n");
    // The text form is reachable by name, for a client that does not link the window.
    QString byName;
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "text", Q_RETURN_ARG(QString, byName)));
    EXPECT_EQ(byName, window->text());
}

} // namespace
} // namespace zrv
