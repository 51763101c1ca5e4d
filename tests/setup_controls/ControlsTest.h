#pragma once

#include "HoverTracker.h"
#include "widgets/QtWindowSystem.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace zrv::test {

// Controls on a shown, active panel of the offscreen screen, driven by the window
// system's own mouse, pointer and key events. The pointer starts away from the panel.
class ControlsTest : public testing::Test
{
protected:
    static constexpr QPoint PanelPosition{200, 150};
    static constexpr QPoint Away{20, 20};

    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) {
            new QApplication(argc, argv);
            zrv::installQtWindowSystem();
        }
    }

    ControlsTest()
    {
        QCursor::setPos(Away);
        m_panel.setObjectName(QStringLiteral("frmPanel"));
        m_panel.setGeometry(QRect(PanelPosition, QSize(420, 320)));
        m_other->setObjectName(QStringLiteral("txtOther"));
        m_other->setGeometry(300, 280, 100, 24);
    }

    template <class Control> Control* add(QPoint position = {10, 10})
    {
        auto* control = new Control(&m_panel);
        control->move(position);
        return control;
    }

    // Shows the panel, active, so that it gets the keys and the focus.
    void show()
    {
        m_panel.show();
        m_panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_panel));
    }

    // A point of control where the window system finds part (null: the control's own
    // surface), scanned from the top left.
    static QPoint pointOn(QWidget* control, const QWidget* part)
    {
        for (int y = 0; y < control->height(); ++y)
            for (int x = 0; x < control->width(); ++x)
                if (control->childAt(x, y) == part)
                    return {x, y};
        ADD_FAILURE() << "no point shows "
                      << (part ? qPrintable(part->objectName()) : "the surface");
        return {};
    }

    QPoint inWindow(QWidget* widget, QPoint local) const { return widget->mapTo(&m_panel, local); }

    void click(QWidget* widget, QPoint local, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(m_panel.windowHandle(), button, {}, inWindow(widget, local));
    }

    void doubleClick(QWidget* widget, QPoint local)
    {
        QTest::mouseDClick(m_panel.windowHandle(), Qt::LeftButton, {}, inWindow(widget, local));
    }

    static void pointAt(QWidget* widget, QPoint local)
    {
        QCursor::setPos(widget->mapToGlobal(local));
    }

    // A pointer movement as the window system reports it to one widget.
    static void moveOver(QWidget* widget, Qt::MouseButtons held)
    {
        const QPoint local(1, 1);
        QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, held,
                         {});
        QApplication::sendEvent(widget, &move);
    }

    static bool waitFor(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 10000);
    }

    static HoverTracker* hoverTracker(QWidget* control)
    {
        return control->findChild<HoverTracker*>();
    }

    QWidget m_panel;
    QLineEdit* m_other = new QLineEdit(&m_panel); // somewhere else to put the focus
};

} // namespace zrv::test
