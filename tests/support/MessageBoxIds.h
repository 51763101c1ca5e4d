#pragma once

#include "ui/MessageBox.h"

#include <QStringList>

namespace zrv::test {

// The ids of the message boxes that the recorder has seen, in the order they showed.
inline QStringList messageIds(const MessageBoxRecorder& recorder)
{
    QStringList ids;
    for (const RecordedMessage& message : recorder.messages())
        ids.append(message.id);
    return ids;
}

} // namespace zrv::test
