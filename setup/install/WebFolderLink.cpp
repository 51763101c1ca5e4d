#include "install/WebFolderLink.h"

#include "config/ServiceProfileSetting.h"
#include "install/MachineFile.h"
#include "install/ProgramResources.h"
#include "machine/AnsiCodePage.h"
#include "machine/Debug.h"
#include "shell/ShellLinkFormat.h"

#include <stdexcept>

namespace zrv::setup {
namespace {

// The template's fields: where each text's count and characters go, and how many
// characters it has room for.
constexpr qsizetype DisplayNameCountOffset = 146;
constexpr char DisplayNameCount = 21; // written whatever the name's length
constexpr qsizetype DisplayNameOffset = 148;
constexpr qsizetype DisplayNameRoom = 22; // up to offset 191
constexpr qsizetype UrlCountOffset = 192;
constexpr qsizetype UrlOffset = 194;
constexpr qsizetype UrlRoom = 86; // the item list ends at offset 366
constexpr qsizetype IconCountOffset = 368;
constexpr qsizetype IconOffset = 370;
constexpr qsizetype IconRoom = 255; // its count is one byte
constexpr qsizetype TerminalBlockSize = 4;

class FieldError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

void putUtf16(QByteArray& bytes, qsizetype offset, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        bytes[offset + 2 * i] = static_cast<char>(text[i].unicode() & 0xFF);
        bytes[offset + 2 * i + 1] = static_cast<char>(text[i].unicode() >> 8);
    }
}

QByteArray ansiText(const QString& text, const char* field)
{
    for (const QChar c : text) {
        if (ansi::charOf(ansi::codeOf(c)) != c)
            throw FieldError(QStringLiteral("the %1 holds \"%2\", which the ANSI code page has not")
                                 .arg(QLatin1String(field), c)
                                 .toStdString());
    }
    return ansi::fromUnicode(text);
}

QByteArray patchedTemplate(const QString& url, const QString& displayName, const QString& iconPath)
{
    requireShellLinkRoom(displayName, DisplayNameRoom, "display name");
    requireShellLinkRoom(url, UrlRoom, "URL");
    requireShellLinkRoom(iconPath, IconRoom, "icon path");
    const QByteArray icon = ansiText(iconPath, "icon path");

    QByteArray bytes = programResource(QStringLiteral("BINARY"), QStringLiteral("WEBFOLDER"));
    if (bytes.size() < IconOffset)
        throw FieldError("the link template is too short");
    bytes[DisplayNameCountOffset] = DisplayNameCount;
    putUtf16(bytes, DisplayNameOffset, displayName);
    bytes[UrlCountOffset] = static_cast<char>(url.size());
    putUtf16(bytes, UrlOffset, url);
    bytes[IconCountOffset] = static_cast<char>(icon.size());
    bytes.resize(IconOffset);
    bytes.append(icon);
    bytes.append(TerminalBlockSize, '\0');
    return bytes;
}

} // namespace

QString onlineDriveUrl(const Account& state)
{
    QString domain = state.serveurWEBDAV;
    if (domain.startsWith(QLatin1Char('@')))
        domain.remove(0, 1);
    return serviceProfile().urlStart() + QStringLiteral("webdav.") + domain + QLatin1Char('/') +
           state.userName;
}

bool writeWebFolderLink(const QString& linkPath, const QString& url, const QString& displayName,
                        const QString& iconPath)
{
    QByteArray content;
    try {
        content = patchedTemplate(url, displayName, iconPath);
    } catch (const std::exception& error) {
        trace(QStringLiteral("no web folder link %1: %2")
                  .arg(linkPath, QString::fromUtf8(error.what())));
        return false;
    }
    if (!writeMachineFile(linkPath, content)) {
        trace(QStringLiteral("web folder link %1 not written").arg(linkPath));
        return false;
    }
    return true;
}

bool writeDriveLink(const Account& account, const QString& installPath)
{
    return writeWebFolderLink(installPath + QStringLiteral("myedrive.lnk"), onlineDriveUrl(account),
                              QStringLiteral("my documents"),
                              installPath + QStringLiteral("myDrive.ico"));
}

} // namespace zrv::setup
