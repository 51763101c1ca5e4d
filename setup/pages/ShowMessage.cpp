/*
 * Shows back-end messages as message boxes one after another, in list order; showMessages drops
 * the buttons chosen.
 */
#include "pages/ShowMessage.h"

#include "ui/MessageBox.h"

namespace zrv::setup {

int showMessage(const Message& message)
{
    return msgBox(message.text, message.style, message.title, message.id);
}

void showMessages(const Messages& messages)
{
    for (const Message& message : messages)
        showMessage(message);
}

} // namespace zrv::setup
