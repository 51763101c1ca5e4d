/*
 * Tests the bubble: a box, Shape1, with the word-wrapped text label Label2 inside it, both at
 * fixed design positions in twips. setLabel, called by name through the IDispatch wrapper or
 * directly, replaces the text without moving or resizing the label. Only a click on the text
 * raises Click.
 */
#include "ControlsTest.h"
#include "Twips.h"
#include "VinkoBull.h"
#include "com/Automation.h"
#include "com/QObjectDispatch.h"

#include <QLabel>
#include <QSignalSpy>

namespace zrv::test {
namespace {

class VinkoBullTest : public ControlsTest
{
protected:
    VinkoBull* m_bubble = add<VinkoBull>();
    // Both parts are looked up after m_bubble is made, following declaration order.
    QLabel* m_text = m_bubble->findChild<QLabel*>(QStringLiteral("Label2"));
    QWidget* m_shape = m_bubble->findChild<QWidget*>(QStringLiteral("Shape1"));
};

TEST_F(VinkoBullTest, HasItsDesign)
{
    EXPECT_EQ(m_bubble->size(), QSize(twipsToPixels(2565), twipsToPixels(2970)));
    ASSERT_NE(m_shape, nullptr);
    ASSERT_NE(m_text, nullptr);
    EXPECT_EQ(m_shape->geometry(), twipsToPixels(QRect(105, 150, 2415, 2730)));
    EXPECT_EQ(m_text->geometry(), twipsToPixels(QRect(165, 195, 2295, 2625)));
    EXPECT_EQ(m_text->text(),
              QStringLiteral("SetupLabelOption1 - SetupLabelOption2 - SetupLabelOption3 -"));
    EXPECT_TRUE(m_text->wordWrap());
}

TEST_F(VinkoBullTest, SetLabelFillsTheBoxAndLongTextWraps)
{
    const ComPtr<IDispatch> dispatch = QObjectDispatch::wrap(m_bubble);
    const QString longText = QStringLiteral("The online drive keeps your files on the server, "
                                            "where every computer you use can reach them.");
    callByName(dispatch.get(), QStringLiteral("setLabel"), QVariantList{longText}, DISPATCH_METHOD);
    EXPECT_EQ(m_text->text(), longText);
    // Needing more than two lines' height at its own width shows the long text wraps.
    EXPECT_GT(m_text->heightForWidth(m_text->width()), 2 * QFontMetrics(m_text->font()).height());
    EXPECT_EQ(m_text->geometry(), twipsToPixels(QRect(165, 195, 2295, 2625)));
    m_bubble->setLabel(QString());
    EXPECT_EQ(m_text->text(), QString());
}

TEST_F(VinkoBullTest, AClickOnTheTextRaisesClick)
{
    show();
    QSignalSpy clicked(m_bubble, &VinkoBull::Click);
    click(m_bubble, pointOn(m_bubble, m_text));
    EXPECT_EQ(clicked.count(), 1);
    // A click on the box around the text raises nothing.
    click(m_bubble, pointOn(m_bubble, m_shape));
    EXPECT_EQ(clicked.count(), 1);
}

} // namespace
} // namespace zrv::test
