#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace zrv::setup {

// A message box that a back-end step leaves its page to show: the step decides what
// is said, the page shows it. id names the box (page and purpose) for recorders.
struct Message
{
    QString id;
    QString text;
    int style = 0; // MsgBox
    QString title; // empty: the application's name
};

using Messages = QList<Message>;

// Shows a message where the pages show it and gives the button chosen: what a step
// that goes on after a message (or asks a question) is handed by its page.
using MessageSink = std::function<int(const Message&)>;

} // namespace zrv::setup
