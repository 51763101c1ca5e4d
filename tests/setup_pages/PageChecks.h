#pragma once

#include "SkinnedButton.h"
#include "config/WizardLanguage.h"
#include "support/ControlByName.h"

#include <QLabel>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace zrv::test {

// Shows the page and clicks the middle of one of its controls through the window
// system, as the user would.
inline void clickOn(QWidget& page, QWidget* control)
{
    ASSERT_NE(control, nullptr);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTest::mouseClick(page.windowHandle(), Qt::LeftButton, {},
                      control->mapTo(&page, control->rect().center()));
}

// The label or skinned button shows the text of the key in the dictionary loaded in
// words, which has it (a skinned button with its one blank behind it).
inline void expectWord(const setup::WizardLanguage& words, QWidget& page, const char* name,
                       const char* key)
{
    SCOPED_TRACE(name);
    const QString word = words.getWord(QString::fromLatin1(key));
    EXPECT_FALSE(word.isEmpty()) << key;
    QWidget* shown = control(page, name);
    if (auto* button = qobject_cast<SkinnedButton*>(shown))
        EXPECT_EQ(button->text(), word + QLatin1Char(' '));
    else if (auto* label = qobject_cast<QLabel*>(shown))
        EXPECT_EQ(label->text(), word);
    else
        ADD_FAILURE() << "neither label nor button";
}

} // namespace zrv::test
