#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>

class QSettings;

namespace zrv {

// A profile value that is not acceptable, or a profile that cannot be written.
class ProfileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class ConnectionMode { Auto, On, Off };
enum class UserRights { Administrator, Standard };

// machine.ini: what a Windows PC knows about itself (names, product id, version,
// user and the user's rights, language, connection state, built-in defaults moved
// into settings). Known keys always answer: a missing or unusable value gives its
// default.
class MachineProfile
{
public:
    static constexpr const char* ComputerName = "Machine/ComputerName";
    static constexpr const char* ProductId = "Machine/ProductId";
    static constexpr const char* RegisteredOwner = "Machine/RegisteredOwner";
    static constexpr const char* RegisteredOrganization = "Machine/RegisteredOrganization";
    static constexpr const char* CurrentVersion = "Windows/CurrentVersion";
    static constexpr const char* CurrentBuildNumber = "Windows/CurrentBuildNumber";
    static constexpr const char* ProductName = "Windows/ProductName";
    static constexpr const char* UserName = "User/UserName";
    // administrator, standard: a standard user's machine refuses its programs writes to
    // HKEY_LOCAL_MACHINE (and HKEY_CLASSES_ROOT) and to the system and program folders.
    static constexpr const char* Rights = "User/Rights";
    static constexpr const char* LanguageId = "User/LanguageId";             // 0: the host's locale
    static constexpr const char* Connection = "Network/Connection";          // auto, on, off
    static constexpr const char* DefaultPassword = "Crypto/DefaultPassword"; // 40 hex digits
    // The two fixed texts that end the credential key, as hex digits of their bytes: 5
    // and 11 bytes. Every program that reads the stored credentials must use the same.
    static constexpr const char* CredentialKeyShort = "Crypto/CredentialKeyShort"; // 10 hex digits
    static constexpr const char* CredentialKeyLong = "Crypto/CredentialKeyLong";   // 22 hex digits

    explicit MachineProfile(const std::filesystem::path& iniFile);
    ~MachineProfile();
    MachineProfile(const MachineProfile&) = delete;
    MachineProfile& operator=(const MachineProfile&) = delete;

    static QStringList knownKeys();
    // The default of a known key (key names ignore letter case); empty for others.
    static QString defaultValue(const QString& key);

    bool exists() const;
    // The stored value, or the default of a known key; empty for an unknown, unset key.
    QString value(const QString& key) const;
    // Checks a known key's value (ProfileError with the reason), then saves the
    // profile atomically; throws ProfileError when it cannot be written.
    void setValue(const QString& key, const QString& value);
    // Writes every known key that is not stored yet, with its default.
    void writeMissingDefaults();

    QString computerName() const { return value(ComputerName); }
    QString productId() const { return value(ProductId); }
    QString registeredOwner() const { return value(RegisteredOwner); }
    QString registeredOrganization() const { return value(RegisteredOrganization); }
    QString currentVersion() const { return value(CurrentVersion); }
    QString currentBuildNumber() const { return value(CurrentBuildNumber); }
    QString productName() const { return value(ProductName); }
    QString userName() const { return value(UserName); }
    std::uint16_t languageId() const; // 0 when the host's locale decides
    ConnectionMode connectionMode() const;
    UserRights rights() const;

private:
    void save();

    std::unique_ptr<QSettings> m_settings;
};

} // namespace zrv
