/*
 * Lays out every kind of skinned control on the fixture's panel by pixel position and grabs the
 * panel twice. The first image is drawn as the screen draws it, and the second into an image of
 * twice the size with a device pixel ratio of 2. Small helpers create each control as a child of
 * the panel, which owns it, and option boxes get a plain QLabel caption beside them. Only the
 * writing of the folder and the two files is checked; no pixel is compared.
 */
#include "ControlsTest.h"
#include "VinkoBar.h"
#include "VinkoBull.h"
#include "VinkoButton.h"
#include "VinkoLabel.h"
#include "VinkoOption.h"
#include "vinkButtonYellow.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <cstdlib>
#include <functional>

namespace zrv::test {
namespace {

using ScreenshotTest = ControlsTest;

template <class Control> Control* place(QWidget* panel, int x, int y)
{
    auto* control = new Control(panel);
    control->move(x, y);
    return control;
}

void caption(QWidget* panel, int x, int y, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), panel);
    label->move(x, y);
}

VinkoButton* button(QWidget* panel, int x, int y, const char* text)
{
    auto* control = place<VinkoButton>(panel, x, y);
    control->setText(QString::fromUtf8(text));
    return control;
}

void option(QWidget* panel, int x, int y, bool optionMode, bool value, bool highlight,
            const char* text)
{
    auto* control = place<VinkoOption>(panel, x, y);
    control->setOptionMode(optionMode);
    control->setValue(value);
    // valueChange switches the box to its highlighted picture; setValue alone leaves the plain
    // one.
    if (highlight)
        control->valueChange();
    caption(panel, x + 20, y - 1, text);
}

// A panel with every control in its usual states, saved at 1x and 2x for people to
// look at: ${ZRV_BINARY_DIR}/screenshots/controls.png and controls@2x.png.
TEST_F(ScreenshotTest, SavesAPanelOfEveryControl)
{
    // Auto fill paints the Base colour behind the controls, so the grabbed image has an opaque
    // background.
    m_panel.setBackgroundRole(QPalette::Base);
    m_panel.setAutoFillBackground(true);
    m_panel.resize(440, 300);
    m_other->hide();

    button(&m_panel, 12, 12, "< Back");
    VinkoButton* next = button(&m_panel, 80, 12, "Next >");
    button(&m_panel, 152, 12, "Cancel");
    button(&m_panel, 220, 12, "Install")->setEnabled(false);
    place<vinkButtonYellow>(&m_panel, 12, 44)->setText(QStringLiteral("Create my free account"));
    place<vinkButtonYellow>(&m_panel, 190, 44)->setText(QStringLiteral("Upgrade"));

    option(&m_panel, 12, 84, false, false, false, "check box");
    option(&m_panel, 12, 104, false, true, false, "ticked");
    option(&m_panel, 12, 124, false, false, true, "highlighted");
    option(&m_panel, 12, 144, false, true, true, "ticked, highlighted");
    option(&m_panel, 140, 84, true, false, false, "option");
    option(&m_panel, 140, 104, true, true, false, "option, selected");

    auto* bar = place<VinkoBar>(&m_panel, 12, 176);
    // A maximum of 12 gives a step of 251 twips, so seven steps take the fill from 15 to 15 + 7 ×
    // 251 = 1772 twips.
    bar->init(12);
    for (int step = 0; step < 7; ++step)
        bar->NextStep();
    auto* label = place<VinkoLabel>(&m_panel, 12, 200);
    label->resize(200, 40);
    QString text = QStringLiteral("A skinned label<br>on two lines");
    // setText rewrites its argument, turning <br> into CR LF, so it is given a variable rather
    // than a temporary.
    label->setText(text);
    place<VinkoBull>(&m_panel, 250, 84)
        ->setLabel(QStringLiteral("The online drive keeps your files on the server, where every "
                                  "computer you use can reach them."));
    show();
    // Focus, given after show, makes the Next caption bold in the picture.
    next->setFocus();

    // Without ZRV_BINARY_DIR the files go under ./screenshots.
    const char* binary = std::getenv("ZRV_BINARY_DIR");
    const QDir folder(QString::fromLocal8Bit(binary ? binary : ".") +
                      QStringLiteral("/screenshots"));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QImage plain = m_panel.grab().toImage();
    ASSERT_FALSE(plain.isNull());
    EXPECT_TRUE(plain.save(folder.filePath(QStringLiteral("controls.png"))));
    QImage doubled(m_panel.size() * 2, QImage::Format_ARGB32_Premultiplied);
    doubled.setDevicePixelRatio(2);
    m_panel.render(&doubled);
    EXPECT_TRUE(doubled.save(folder.filePath(QStringLiteral("controls@2x.png"))));
}

} // namespace
} // namespace zrv::test
