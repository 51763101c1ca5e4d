#pragma once

#include "browser/WebBrowser.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWebEngineView>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

// What a user's mouse does to a browser's document, and the waits for the browser's
// answers, for the tests of the browser and of the pages that hold one.
namespace zrv::test {

constexpr int BrowserTimeoutMs = 30000;

// Runs a page script and waits for its answer.
inline std::pair<bool, QVariant> runPageScript(WebBrowser& browser, const QString& script)
{
    std::optional<std::pair<bool, QVariant>> answer;
    browser.runScript(script, [&answer](bool ok, const QVariant& value) { answer = {ok, value}; });
    EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, BrowserTimeoutMs));
    return answer.value_or(std::pair<bool, QVariant>{false, {}});
}

// Runs the action and waits for the document it leads to; false on time-out.
inline bool waitForDocument(WebBrowser& browser, const std::function<void()>& action)
{
    bool completed = false;
    const auto connection = QObject::connect(&browser, &WebBrowser::documentComplete,
                                             [&completed] { completed = true; });
    action();
    const bool done = QTest::qWaitFor([&completed] { return completed; }, BrowserTimeoutMs);
    QObject::disconnect(connection);
    return done;
}

// True when the document cancels both its context-menu and its select-start events.
inline bool cancelsMenuAndSelection(WebBrowser& browser)
{
    return runPageScript(
               browser,
               QStringLiteral(
                   "['contextmenu', 'selectstart'].every(function (type) {"
                   " var event = new MouseEvent(type, { bubbles: true, cancelable: true });"
                   " document.body.dispatchEvent(event);"
                   " return event.defaultPrevented; })"))
        .second.toBool();
}

// A user's drag across the element's text and a right click on it: nothing gets
// selected and no menu opens. The page notes when the mouse events have reached it.
inline void expectNoSelectionOrMenuByMouse(WebBrowser& browser, const QString& elementId)
{
    runPageScript(
        browser, QStringLiteral(
                     "document.addEventListener('mouseup', function () { window.mouseUp = true; });"
                     "document.addEventListener('contextmenu', function () { window.contextMenu = "
                     "true; });"));
    QWidget* surface = browser.view()->focusProxy();
    ASSERT_NE(surface, nullptr);
    const auto box =
        runPageScript(browser, QStringLiteral("(function () { var r = document.getElementById('%1')"
                                              ".getBoundingClientRect();"
                                              " return [r.left, r.top, r.right, r.bottom]; })()")
                                   .arg(elementId))
            .second.toList();
    ASSERT_EQ(box.size(), 4);
    const int y = int((box[1].toDouble() + box[3].toDouble()) / 2);
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(int(box[0].toDouble()) + 2, y));
    for (int x = int(box[0].toDouble()) + 10; x < int(box[2].toDouble()); x += 20)
        QTest::mouseMove(surface, QPoint(x, y), 5);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(int(box[2].toDouble()) - 2, y));
    const auto pageSaw = [&browser](const char* flag) {
        return QTest::qWaitFor(
            [&] { return runPageScript(browser, QLatin1String(flag)).second.toBool(); },
            BrowserTimeoutMs);
    };
    ASSERT_TRUE(pageSaw("window.mouseUp === true"));
    EXPECT_EQ(runPageScript(browser, QStringLiteral("window.getSelection().toString()"))
                  .second.toString(),
              QString());
    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(int(box[0].toDouble()) + 5, y));
    ASSERT_TRUE(pageSaw("window.contextMenu === true"));
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMenu*>(window) && window->isVisible());
}

} // namespace zrv::test
