/*
 * Builds a shell link that opens a WebDAV URL in the Web Folders view by patching a binary
 * template from the program's resources, then writes it to disk. webFolderLink keeps the template
 * up to the end of its items and grows the web folder item when the URL is longer than the
 * template's room. It then rewrites both 16-bit size fields, writes the display name and URL in
 * UTF-16, and appends the terminal id, the ANSI icon path and the terminal block.
 * writeWebFolderLink adds the link path to any failure; onlineDriveUrl and writeDriveLink supply
 * the account's URL and fixed names.
 */
#include "install/WebFolderLink.h"

#include "config/ServiceProfileSetting.h"
#include "install/MachineFile.h"
#include "install/ProgramResources.h"
#include "machine/AnsiCodePage.h"
#include "shell/ShellLinkFormat.h"

#include <QtEndian>
#include <algorithm>
#include <stdexcept>

namespace zrv::setup {
namespace {

// The template's layout: the item list's size, then its items; the last item, the web
// folder, holds the display name's field and ends with the URL's count and characters.
constexpr qsizetype ItemListSizeOffset = 76;
constexpr qsizetype ItemListOffset = 78;
constexpr qsizetype WebFolderItemOffset = 118;
constexpr qsizetype DisplayNameCountOffset = 146;
constexpr char DisplayNameCount = 21; // written whatever the name's length
constexpr qsizetype DisplayNameOffset = 148;
constexpr qsizetype DisplayNameRoom = 22; // up to offset 191
constexpr qsizetype UrlCountOffset = 192;
constexpr qsizetype UrlOffset = 194;
constexpr qsizetype TemplateUrlRoom = 86; // the template's item list ends at offset 366
constexpr qsizetype TerminalIdSize = 2;
constexpr qsizetype IconRoom = 255;
constexpr qsizetype TerminalBlockSize = 4;
// The item's and the list's sizes are 16-bit counts of bytes.
constexpr qsizetype UrlRoom = (0xFFFF - TerminalIdSize - (UrlOffset - ItemListOffset)) / 2;

// Writes little-endian; the value is cast to 16 bits, so the room checks must keep every size
// below 0x10000.
void putUint16(QByteArray& bytes, qsizetype offset, qsizetype value)
{
    qToLittleEndian(static_cast<quint16>(value), bytes.data() + offset);
}

void appendUint16(QByteArray& bytes, qsizetype value)
{
    bytes.append(2, '\0');
    putUint16(bytes, bytes.size() - 2, value);
}

// Writes each UTF-16 unit as two bytes over bytes that already exist; it never grows the array, so
// the caller must make room first.
void putUtf16(QByteArray& bytes, qsizetype offset, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        putUint16(bytes, offset + 2 * i, text[i].unicode());
}

QByteArray ansiText(const QString& text, const char* field)
{
    // A character fails when a round trip through the ANSI code page does not give it back, so an
    // icon path that conversion would change throws instead.
    for (const QChar c : text) {
        if (ansi::charOf(ansi::codeOf(c)) != c)
            throw ShellLinkFieldError(
                QStringLiteral("the %1 holds \"%2\", which the ANSI code page has not")
                    .arg(QLatin1String(field), c)
                    .toStdString());
    }
    return ansi::fromUnicode(text);
}

QByteArray webFolderLink(const QString& url, const QString& displayName, const QString& iconPath)
{
    requireShellLinkRoom(displayName, DisplayNameRoom, "display name");
    requireShellLinkRoom(url, UrlRoom, "URL");
    requireShellLinkRoom(iconPath, IconRoom, "icon path");
    const QByteArray icon = ansiText(iconPath, "icon path");

    const QByteArray linkTemplate =
        programResource(QStringLiteral("BINARY"), QStringLiteral("WEBFOLDER"));
    // The template's items end at 194 + 2 * 86 = 366; everything after that is dropped here and
    // rebuilt below.
    const qsizetype templateItemsEnd = UrlOffset + 2 * TemplateUrlRoom;
    if (linkTemplate.size() < templateItemsEnd)
        throw std::runtime_error("the link template is too short");
    // A URL that fits the template's room leaves the template's bytes after it; a
    // longer one lengthens the web folder item, and the sizes follow it.
    QByteArray bytes = linkTemplate.left(templateItemsEnd);
    // For example, a 100-character URL needs 194 + 200 = 394 bytes, so 28 zero bytes are appended;
    // a URL of 86 characters or fewer appends none.
    bytes.append(std::max<qsizetype>(0, UrlOffset + 2 * url.size() - templateItemsEnd), '\0');
    // The web folder item runs to the current end; in the 394-byte example its size is 394 - 118 =
    // 276.
    putUint16(bytes, WebFolderItemOffset, bytes.size() - WebFolderItemOffset);
    // The list size already counts the terminal id appended below: 394 + 2 - 78 = 318 in the
    // example.
    putUint16(bytes, ItemListSizeOffset, bytes.size() + TerminalIdSize - ItemListOffset);
    bytes[DisplayNameCountOffset] = DisplayNameCount;
    putUtf16(bytes, DisplayNameOffset, displayName);
    // The URL's count is in characters, not bytes.
    putUint16(bytes, UrlCountOffset, url.size());
    putUtf16(bytes, UrlOffset, url);

    // The order here (terminal id, icon length, icon bytes, terminal block) must match the list
    // size set above, which counts only the terminal id.
    bytes.append(TerminalIdSize, '\0');
    appendUint16(bytes, icon.size());
    bytes.append(icon);
    bytes.append(TerminalBlockSize, '\0');
    return bytes;
}

} // namespace

QString onlineDriveUrl(const Account& state)
{
    QString domain = state.serveurWEBDAV;
    // Only one leading "@" is dropped, so "@host" becomes "host".
    if (domain.startsWith(QLatin1Char('@')))
        domain.remove(0, 1);
    return serviceProfile().urlStart() + QStringLiteral("webdav.") + domain + QLatin1Char('/') +
           state.userName;
}

void writeWebFolderLink(const QString& linkPath, const QString& url, const QString& displayName,
                        const QString& iconPath)
{
    QByteArray content;
    try {
        // Any error from building is rethrown with the link path added. Nothing is written in that
        // case, so the existing file stays as it was.
        content = webFolderLink(url, displayName, iconPath);
    } catch (const std::exception& error) {
        throw std::runtime_error(QStringLiteral("the web folder link %1 cannot be made: %2")
                                     .arg(linkPath, QString::fromUtf8(error.what()))
                                     .toStdString());
    }
    // writeMachineFile reports failure by returning false; here that becomes an exception like the
    // build errors.
    if (!writeMachineFile(linkPath, content))
        throw std::runtime_error(
            QStringLiteral("the web folder link %1 was not written").arg(linkPath).toStdString());
}

void writeDriveLink(const Account& account, const QString& installPath)
{
    // installPath must end with a separator, since the link and icon names are appended to it
    // directly.
    writeWebFolderLink(installPath + QStringLiteral("myedrive.lnk"), onlineDriveUrl(account),
                       QStringLiteral("my documents"), installPath + QStringLiteral("myDrive.ico"));
}

} // namespace zrv::setup
