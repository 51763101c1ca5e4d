#pragma once

#include <QString>
#include <QStringList>

namespace zrv::setup {

// Every message box that SetupZI can show, by its id (page and purpose), the boxes of the
// dictionary service and of the update engine among them: what an answer file may answer.
const QStringList& messageBoxIds();

bool isMessageBoxId(const QString& id);

} // namespace zrv::setup
