#pragma once

#include "AccountStore.h"
#include "CertificateAuthority.h"
#include "ReleaseSigner.h"

#include <QString>
#include <optional>

namespace zrv::service {

// The service's state folder: the account store, the published files and the keys
// (the test authority's ca.pem and ca-key.pem, the descriptor's release-key). A new
// folder gets the built-in published files, the demo accounts and new keys; an
// existing one is used as it is, so that edits stay and clients that trust its
// authority or release key go on trusting it.
class DataFolder
{
public:
    static QString defaultPath();
    static QString accountStoreFile(const QString& dir);
    // Creates what is missing and opens the account store.
    static bool prepare(const QString& dir, AccountStore& accounts, QString* error);
    // Writes a file through a temporary file renamed into place, so that no
    // reader sees half of it; a secret one is readable by the owner alone.
    static bool writeFile(const QString& path, const QByteArray& bytes, QString* error,
                          bool secret = false);
    // DIR/ca.pem and DIR/ca-key.pem, made when either is missing.
    static std::optional<CertificateAuthority> authority(const QString& dir, QString* error);
    // DIR/release-key (the Base64 text of the private key), made when missing.
    static std::optional<ReleaseSigner> releaseSigner(const QString& dir, QString* error);

private:
    static bool publish(const QString& dir, const QString& part, QString* error);
};

} // namespace zrv::service
