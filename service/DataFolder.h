#pragma once

#include "AccountStore.h"

#include <QString>

namespace zrv::service {

// The service's state folder: the account store and the published files. A new
// folder gets the built-in published files and the demo accounts; an existing
// one is used as it is, so that edits stay.
class DataFolder
{
public:
    static QString defaultPath();
    static QString accountStoreFile(const QString& dir);
    // Creates what is missing and opens the account store.
    static bool prepare(const QString& dir, AccountStore& accounts, QString* error);
    // Writes a file through a temporary file renamed into place, so that no
    // reader sees half of it.
    static bool writeFile(const QString& path, const QByteArray& bytes, QString* error);

private:
    static bool publish(const QString& dir, const QString& part, QString* error);
};

} // namespace zrv::service
