#include "MessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <cstdio>
#include <vector>

namespace zrv {
namespace {

MessageBoxRecorder* g_recorder = nullptr;

std::vector<int> buttonsOf(int style)
{
    switch (style & 0xF) {
    case MsgBox::OkCancel: return {MsgBox::Ok, MsgBox::Cancel};
    case MsgBox::AbortRetryIgnore: return {MsgBox::Abort, MsgBox::Retry, MsgBox::Ignore};
    case MsgBox::YesNoCancel: return {MsgBox::Yes, MsgBox::No, MsgBox::Cancel};
    case MsgBox::YesNo: return {MsgBox::Yes, MsgBox::No};
    case MsgBox::RetryCancel: return {MsgBox::Retry, MsgBox::Cancel};
    default: return {MsgBox::Ok};
    }
}

int defaultAnswer(int style)
{
    const auto buttons = buttonsOf(style);
    const std::size_t index = static_cast<std::size_t>((style >> 8) & 0x3);
    return buttons[index < buttons.size() ? index : 0];
}

QString effectiveTitle(const QString& title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

QString buttonText(int answer)
{
    static const std::array<const char*, 8> texts = {"",      "OK",    "Cancel", "Abort",
                                                     "Retry", "Ignore", "Yes",   "No"};
    return QString::fromLatin1(texts[static_cast<std::size_t>(answer)]);
}

QMessageBox::Icon iconOf(int style)
{
    switch (style & 0x70) {
    case MsgBox::Critical: return QMessageBox::Critical;
    case MsgBox::Question: return QMessageBox::Question;
    case MsgBox::Exclamation: return QMessageBox::Warning;
    case MsgBox::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int showModal(const QString& text, int style, const QString& title)
{
    QMessageBox box(iconOf(style), title, text);
    const auto answers = buttonsOf(style);
    std::vector<QAbstractButton*> buttons;
    for (int answer : answers)
        buttons.push_back(box.addButton(buttonText(answer), QMessageBox::AcceptRole));
    const int preferred = defaultAnswer(style);
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i] == preferred)
            box.setDefaultButton(qobject_cast<QPushButton*>(buttons[i]));
    box.exec();
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return answers[i];
    // Closed without a button: the platform answers Cancel where there is one.
    for (int answer : answers)
        if (answer == MsgBox::Cancel)
            return answer;
    return answers.front();
}

} // namespace

bool hasDisplay()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

int msgBox(const QString& text, int style, const QString& title)
{
    const QString shownTitle = effectiveTitle(title);
    if (g_recorder)
        return g_recorder->answer(text, style, shownTitle);
    if (!hasDisplay()) {
        std::fprintf(stderr, "message: %s: %s\n", qUtf8Printable(shownTitle), qUtf8Printable(text));
        return defaultAnswer(style);
    }
    return showModal(text, style, shownTitle);
}

MessageBoxRecorder::MessageBoxRecorder()
{
    g_recorder = this;
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    if (g_recorder == this)
        g_recorder = nullptr;
}

void MessageBoxRecorder::queueAnswer(int answer)
{
    m_answers.append(answer);
}

int MessageBoxRecorder::answer(const QString& text, int style, const QString& title)
{
    const int given = m_answers.isEmpty() ? defaultAnswer(style) : m_answers.takeFirst();
    m_messages.append({text, style, title, given});
    return given;
}

} // namespace zrv
