/*
 * Adapts Qt Widgets to WindowSystem, covering the display check, modal message boxes and the
 * top-level widget list. prepareMessageBox tags each button with its MsgBox answer in a dynamic
 * property, and showMessageBox reads that property back from the clicked button.
 * installQtWindowSystem registers a function-local static, so the instance lasts until the process
 * exits.
 */
#include "widgets/QtWindowSystem.h"

#include "ui/MessageBox.h"
#include "ui/WindowSystem.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <array>

namespace zrv {
namespace {

constexpr const char* AnswerProperty = "answer";

QString buttonText(int answer)
{
    static const std::array<const char*, 8> texts = {"",      "OK",     "Cancel", "Abort",
                                                     "Retry", "Ignore", "Yes",    "No"};
    // The answer indexes the table directly, so it must lie between 0 and 7. For example, answer 6
    // gives "Yes".
    return QString::fromLatin1(texts[static_cast<std::size_t>(answer)]);
}

QMessageBox::Icon iconOf(int style)
{
    // Only the masked bits of the style choose the icon, and a value that matches none of the four
    // cases gives no icon.
    switch (style & 0x70) {
    case MsgBox::Critical:
        return QMessageBox::Critical;
    case MsgBox::Question:
        return QMessageBox::Question;
    case MsgBox::Exclamation:
        return QMessageBox::Warning;
    case MsgBox::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

class QtWindowSystem final : public WindowSystem
{
public:
    bool hasDisplay() const override
    {
        // An application object that is not a QApplication counts as having no display, and so do
        // the offscreen and minimal platforms.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return false;
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    }

    int showMessageBox(const QString& text, int style, const QString& title) override
    {
        QMessageBox box;
        prepareMessageBox(box, text, style, title);
        box.exec();
        // The clicked button carries its answer in the property set by prepareMessageBox.
        if (box.clickedButton())
            return box.clickedButton()->property(AnswerProperty).toInt();
        // Closed without a button: the platform answers Cancel where there is one.
        const auto answers = messageBoxButtons(style);
        for (int answer : answers)
            if (answer == MsgBox::Cancel)
                return answer;
        // When the style has no Cancel button, its first listed button is the answer, for example
        // OK in an OK-only box.
        return answers.front();
    }

    QList<QObject*> topLevelWindows() const override
    {
        QList<QObject*> windows;
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            for (QWidget* top : QApplication::topLevelWidgets())
                windows.append(top);
        return windows;
    }
};

} // namespace

void prepareMessageBox(QMessageBox& box, const QString& text, int style, const QString& title)
{
    box.setIcon(iconOf(style));
    box.setWindowTitle(title);
    box.setText(text);
    const int preferred = defaultMessageBoxAnswer(style);
    for (int answer : messageBoxButtons(style)) {
        // Every button has AcceptRole, so buttons are told apart only by the property.
        QPushButton* button = box.addButton(buttonText(answer), QMessageBox::AcceptRole);
        button->setProperty(AnswerProperty, answer);
        if (answer == preferred)
            box.setDefaultButton(button);
    }
}

void installQtWindowSystem()
{
    static QtWindowSystem system;
    setWindowSystem(&system);
}

} // namespace zrv
