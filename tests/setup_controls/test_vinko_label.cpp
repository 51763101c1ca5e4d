/*
 * Tests the skinned label, whose inner QLabel Label1 shows the text. setText rewrites the caller's
 * string, turning each exact <br> into CR LF, and the inner label's height follows the number of
 * lines; setBold widens it. Both can be reached by name through the IDispatch wrapper.
 */
#include "ControlsTest.h"
#include "Twips.h"
#include "VinkoLabel.h"
#include "com/Automation.h"
#include "com/QObjectDispatch.h"

#include <QFontMetrics>
#include <QLabel>

namespace zrv::test {
namespace {

class VinkoLabelTest : public ControlsTest
{
protected:
    VinkoLabel* m_label = add<VinkoLabel>();
    QLabel* m_text = m_label->findChild<QLabel*>(QStringLiteral("Label1"));
};

TEST_F(VinkoLabelTest, HasItsDesign)
{
    EXPECT_EQ(m_label->size(), QSize(twipsToPixels(6780), twipsToPixels(3555)));
    ASSERT_NE(m_text, nullptr);
    EXPECT_EQ(m_text->text(), QStringLiteral("Label1"));
    EXPECT_EQ(m_text->pos(), QPoint(0, 0));
}

TEST_F(VinkoLabelTest, LineBreakMarksBecomeCrLfInTheCallersVariableToo)
{
    const struct
    {
        QString given, result;
        int lines;
    } cases[] = {
        {QStringLiteral("a<br>b"), QStringLiteral("a\r\nb"), 2},
        {QStringLiteral("x<br><br>y"), QStringLiteral("x\r\n\r\ny"), 3},
        {QStringLiteral("a<BR>b<br >c"), QStringLiteral("a<BR>b<br >c"), 1}, // the exact mark only
        {QStringLiteral("plain"), QStringLiteral("plain"), 1},
    };
    const int lineHeight = QFontMetrics(m_text->font()).lineSpacing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        // A copy is passed because setText changes its argument.
        QString text = c.given;
        m_label->setText(text);
        EXPECT_EQ(text, c.result);
        EXPECT_EQ(m_text->text(), c.result);
        // Three lines, as from x<br><br>y, need a height from 3 up to, but not including, 4 line
        // spacings.
        EXPECT_GE(m_text->height(), c.lines * lineHeight);
        EXPECT_LT(m_text->height(), (c.lines + 1) * lineHeight);
    }
}

TEST_F(VinkoLabelTest, CallersByNameSetTheTextAndTheBold)
{
    const ComPtr<IDispatch> dispatch = QObjectDispatch::wrap(m_label);
    QVariantList args{QStringLiteral("one<br>two")};
    callByName(dispatch.get(), QStringLiteral("SetText"), args, DISPATCH_METHOD);
    // The mark is replaced by name as well as by the direct call.
    EXPECT_EQ(m_text->text(), QStringLiteral("one\r\ntwo"));
    const int normal = m_text->width();
    callByName(dispatch.get(), QStringLiteral("setBold"), QVariantList{true}, DISPATCH_METHOD);
    EXPECT_TRUE(m_text->font().bold());
    EXPECT_GT(m_text->width(), normal);
    // Turning bold off directly gives back the exact width from before.
    m_label->setBold(false);
    EXPECT_EQ(m_text->width(), normal);
}

} // namespace
} // namespace zrv::test
