#include "DataFolder.h"

#include "DemoAccounts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryFile>
#include <cstdio>

namespace zrv::service {

namespace {

// The product's programs (stand-in scripts, the built uninstaller) must stay executable.
QFile::Permissions permissionsOf(const QString& path)
{
    QFile::Permissions permissions =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    return permissions;
}

} // namespace

QString DataFolder::defaultPath()
{
    return QDir::homePath() + QStringLiteral("/.local/share/zorva/service");
}

QString DataFolder::accountStoreFile(const QString& dir)
{
    return dir + QStringLiteral("/accounts.db");
}

bool DataFolder::writeFile(const QString& path, const QByteArray& bytes, QString* error,
                           bool secret)
{
    // Rewritten at every start, so it needs no sync to disk, only to appear whole.
    // The temporary file starts readable by the owner alone.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    const QFile::Permissions permissions =
        secret ? QFile::ReadOwner | QFile::WriteOwner : permissionsOf(path);
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.setPermissions(permissions) ||
        ::rename(qPrintable(file.fileName()), qPrintable(path)) != 0) {
        *error = QStringLiteral("%1: cannot write the file").arg(path);
        return false;
    }
    file.setAutoRemove(false);
    return true;
}

std::optional<CertificateAuthority> DataFolder::authority(const QString& dir, QString* error)
{
    const QString certificatePath = dir + QStringLiteral("/ca.pem");
    const QString keyPath = dir + QStringLiteral("/ca-key.pem");
    QFile certificate(certificatePath);
    QFile key(keyPath);
    if (certificate.exists() && key.exists()) {
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: cannot read the test authority").arg(dir);
            return std::nullopt;
        }
        QString reason;
        std::optional<CertificateAuthority> authority =
            CertificateAuthority::fromPem(certificate.readAll(), key.readAll(), &reason);
        if (!authority)
            *error = QStringLiteral("%1: %2").arg(dir, reason);
        return authority;
    }
    std::optional<CertificateAuthority> authority = CertificateAuthority::create(error);
    // The key first: a certificate never lies there without its key.
    if (!authority || !writeFile(keyPath, authority->keyPem(), error, true) ||
        !writeFile(certificatePath, authority->certificatePem(), error))
        return std::nullopt;
    return authority;
}

std::optional<ReleaseSigner> DataFolder::releaseSigner(const QString& dir, QString* error)
{
    const QString path = dir + QStringLiteral("/release-key");
    QFile file(path);
    if (file.exists()) {
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : "";
        const auto decoded =
            QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        QString reason = QStringLiteral("not the Base64 text of a key");
        std::optional<ReleaseSigner> signer =
            decoded ? ReleaseSigner::fromPrivateKey(decoded.decoded, &reason) : std::nullopt;
        if (!signer)
            *error = QStringLiteral("%1: %2").arg(path, reason);
        return signer;
    }
    std::optional<ReleaseSigner> signer = ReleaseSigner::generate(error);
    if (!signer || !writeFile(path, signer->privateKey().toBase64() + '\n', error, true))
        return std::nullopt;
    return signer;
}

// Copies the built-in tree of `part` into a temporary folder and renames it into
// place, so that a folder that exists is always complete.
bool DataFolder::publish(const QString& dir, const QString& part, QString* error)
{
    const QString target = dir + QLatin1Char('/') + part;
    if (QFileInfo::exists(target))
        return true;
    const QString source = QStringLiteral(":/service/published/") + part;
    const QString staging = target + QStringLiteral(".new");
    QDir(staging).removeRecursively();
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = staging + from.mid(source.size());
        // No file-by-file sync: the folder becomes visible whole, by the rename below.
        QFile in(from);
        QFile out(to);
        if (!QDir().mkpath(QFileInfo(to).path()) || !in.open(QIODevice::ReadOnly) ||
            !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) != in.size() ||
            !out.setPermissions(permissionsOf(to))) {
            *error = QStringLiteral("%1: cannot write the published files").arg(to);
            return false;
        }
    }
    if (!QDir().rename(staging, target)) {
        *error = QStringLiteral("%1: cannot create the published files").arg(target);
        return false;
    }
    return true;
}

bool DataFolder::prepare(const QString& dir, AccountStore& accounts, QString* error)
{
    const bool existed = QFileInfo::exists(dir);
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("%1: cannot create the data folder").arg(dir);
        return false;
    }
    if (!existed) // the account store's secrets are for the service's user alone
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!publish(dir, QStringLiteral("setup"), error) ||
        !publish(dir, QStringLiteral("images"), error))
        return false;
    bool created = false;
    if (!accounts.open(accountStoreFile(dir), &created, error))
        return false;
    if (!created)
        return true;
    QList<AccountStore::NewAccount> demos;
    for (const DemoAccount& demo : demoAccounts())
        demos.append({Account{QString::fromLatin1(demo.address), QString::fromLatin1(demo.country),
                              demo.payingOption, demo.base64Token},
                      demo.password, PasswordHash::PublishedPasswordIterations});
    return accounts.addAll(demos, error);
}

} // namespace zrv::service
