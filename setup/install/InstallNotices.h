#pragma once

#include "config/Message.h"

#include <QString>
#include <QStringList>

namespace zrv::setup {

// The boxes that tell the user what became of the installation; they ask nothing,
// so an unattended run answers them itself.
extern const QStringList InstallNoticeIds;

// The run ended before the product was whole and was undone (notUndone: what was not).
Message rolledBackNotice(const QStringList& notUndone);
// A run that was killed was undone at this start.
Message recoveredNotice(const QStringList& notUndone);
// The product is installed, but these extras are not.
Message extrasNotDoneNotice(const QStringList& extras);

} // namespace zrv::setup
