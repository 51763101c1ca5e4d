/*
 * Builds the bytes of a shell link file from a ShellLinkData and recognises such a file by its
 * first bytes. encodeShellLink appends, to a little-endian Bytes buffer, the header, then the link
 * information when a target path is set, each non-empty text as a counted UTF-16 string, up to two
 * environment blocks and a closing zero. flagsOf announces the optional sections using the same
 * emptiness tests encodeShellLink uses to write them, so the flags and the sections agree. Every
 * text is measured with requireShellLinkRoom first, so an overlong one throws ShellLinkFieldError.
 */
#include "shell/ShellLinkFormat.h"

#include "machine/AnsiCodePage.h"

#include <QtEndian>
#include <limits>

namespace zrv {
namespace {

// Link flags.
constexpr std::uint32_t HasLinkInfo = 0x2;
constexpr std::uint32_t HasName = 0x4;
constexpr std::uint32_t HasRelativePath = 0x8;
constexpr std::uint32_t HasWorkingDir = 0x10;
constexpr std::uint32_t HasArguments = 0x20;
constexpr std::uint32_t HasIconLocation = 0x40;
constexpr std::uint32_t IsUnicode = 0x80;
constexpr std::uint32_t HasExpString = 0x200;
constexpr std::uint32_t HasExpIcon = 0x4000;

// These are the 76 bytes writeHeader writes: size 4, class identifier 16, flags 4, attributes 4,
// three times 24, file size 4, icon index 4, show command 4, and 12 zero bytes.
constexpr std::uint32_t HeaderSize = ShellLinkHeaderBytes;
constexpr unsigned char LinkClassId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Link information with the offsets of the Unicode paths.
constexpr std::uint32_t LinkInfoHeaderSize = 0x24;
constexpr std::uint32_t VolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t DriveFixed = 3;
constexpr std::uint32_t VolumeIdHeaderSize = 0x10;

// Environment blocks: a fixed room of 260 characters, ANSI then Unicode.
constexpr std::uint32_t EnvironmentBlockSize = 0x314;
constexpr std::uint32_t EnvironmentTargetSignature = 0xA0000001;
constexpr std::uint32_t EnvironmentIconSignature = 0xA0000007;
constexpr int EnvironmentRoom = 260;
constexpr int MaxPath = 260;

// An append-only buffer. number writes sizeof(T) bytes, least significant first, so the template
// argument fixes the field width: number<std::uint16_t>(5) adds 05 00.
class Bytes
{
public:
    template <class T> void number(T value)
    {
        char raw[sizeof(T)];
        qToLittleEndian(value, raw);
        m_data.append(raw, sizeof(T));
    }
    void raw(const QByteArray& bytes) { m_data.append(bytes); }
    void zeros(qsizetype count) { m_data.append(count, '\0'); }
    qsizetype size() const { return m_data.size(); }
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

// Gives little-endian UTF-16 of the QString's code units with no terminator: "A" gives 41 00, and
// a character outside the basic plane gives its two surrogate units.
QByteArray utf16(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray zeroTerminated(QByteArray bytes, int zeroBytes)
{
    bytes.append(zeroBytes, '\0');
    return bytes;
}

std::uint32_t flagsOf(const ShellLinkData& link)
{
    // IsUnicode is always set, because writeString writes every text as UTF-16. Each other flag
    // uses the same test as the section it announces in encodeShellLink; changing one side alone
    // misplaces every later section for a reader.
    std::uint32_t flags = IsUnicode;
    const auto set = [&flags](bool present, std::uint32_t flag) {
        if (present)
            flags |= flag;
    };
    set(!link.targetPath.isEmpty(), HasLinkInfo);
    set(!link.description.isEmpty(), HasName);
    set(!link.relativePath.isEmpty(), HasRelativePath);
    set(!link.workingDirectory.isEmpty(), HasWorkingDir);
    set(!link.arguments.isEmpty(), HasArguments);
    set(!link.iconPath.isEmpty(), HasIconLocation);
    set(!link.targetWithReferences.isEmpty(), HasExpString);
    set(link.iconPath.contains(QLatin1Char('%')), HasExpIcon);
    return flags;
}

void writeHeader(Bytes& out, const ShellLinkData& link)
{
    out.number<std::uint32_t>(HeaderSize);
    out.raw(QByteArray(reinterpret_cast<const char*>(LinkClassId), sizeof LinkClassId));
    out.number<std::uint32_t>(flagsOf(link));
    out.number<std::uint32_t>(link.target.attributes);
    out.number<std::uint64_t>(link.target.creationTime);
    out.number<std::uint64_t>(link.target.accessTime);
    out.number<std::uint64_t>(link.target.writeTime);
    out.number<std::uint32_t>(link.target.size);
    out.number<std::int32_t>(link.iconIndex);
    out.number<std::uint32_t>(link.showCommand);
    out.zeros(2 + 2 + 4 + 4); // hot key, reserved
}

// The whole path is the local base path; the common suffix stays empty.
void writeLinkInfo(Bytes& out, const QString& targetPath)
{
    requireShellLinkRoom(targetPath, MaxPath - 1, "target path");
    const QByteArray volumeLabel = zeroTerminated({}, 1);
    const std::uint32_t volumeIdSize = VolumeIdHeaderSize + volumeLabel.size();
    const QByteArray ansiPath = zeroTerminated(ansi::fromUnicode(targetPath), 1);
    const QByteArray ansiSuffix = zeroTerminated({}, 1);
    const QByteArray unicodePath = zeroTerminated(utf16(targetPath), 2);
    const QByteArray unicodeSuffix = zeroTerminated({}, 2);

    // The parts follow each other, and the volume ID is 16 bytes plus the one-byte empty label.
    // For "C:\a", with an ANSI form of one byte per character: volume ID at 36, base path at 53 (5
    // bytes), suffix at 58, Unicode path at 59 (10 bytes), Unicode suffix at 69, size 71.
    const std::uint32_t volumeIdOffset = LinkInfoHeaderSize;
    const std::uint32_t localBasePathOffset = volumeIdOffset + volumeIdSize;
    const std::uint32_t suffixOffset = localBasePathOffset + ansiPath.size();
    const std::uint32_t unicodePathOffset = suffixOffset + ansiSuffix.size();
    const std::uint32_t unicodeSuffixOffset = unicodePathOffset + unicodePath.size();
    const std::uint32_t size = unicodeSuffixOffset + unicodeSuffix.size();

    out.number<std::uint32_t>(size);
    // The header is these nine 32-bit fields, 36 bytes, which is why the volume ID starts at 36.
    out.number<std::uint32_t>(LinkInfoHeaderSize);
    out.number<std::uint32_t>(VolumeIdAndLocalBasePath);
    out.number<std::uint32_t>(volumeIdOffset);
    out.number<std::uint32_t>(localBasePathOffset);
    out.number<std::uint32_t>(0); // no network share
    out.number<std::uint32_t>(suffixOffset);
    out.number<std::uint32_t>(unicodePathOffset);
    out.number<std::uint32_t>(unicodeSuffixOffset);

    out.number<std::uint32_t>(volumeIdSize);
    out.number<std::uint32_t>(DriveFixed);
    out.number<std::uint32_t>(0);                  // the machine's drive has no serial number
    out.number<std::uint32_t>(VolumeIdHeaderSize); // the label follows
    out.raw(volumeLabel);

    out.raw(ansiPath);
    out.raw(ansiSuffix);
    out.raw(unicodePath);
    out.raw(unicodeSuffix);
}

void writeString(Bytes& out, const QString& text, const char* field)
{
    if (text.isEmpty())
        return;
    requireShellLinkRoom(text, std::numeric_limits<std::uint16_t>::max(), field);
    // The count is in UTF-16 units, not bytes, and no terminator follows; empty texts returned
    // above, which matches their clear flag.
    out.number<std::uint16_t>(static_cast<std::uint16_t>(text.size()));
    out.raw(utf16(text));
}

void writeEnvironmentBlock(Bytes& out, std::uint32_t signature, const QString& text,
                           const char* field)
{
    // One character is kept for the terminator, so at most 259 fit. The block is 4 + 4 + 260 + 520
    // = 788 bytes, the 0x314 written as its size, and each text is zero-padded to fill its room.
    requireShellLinkRoom(text, EnvironmentRoom - 1, field);
    out.number<std::uint32_t>(EnvironmentBlockSize);
    out.number<std::uint32_t>(signature);
    const QByteArray ansiText = ansi::fromUnicode(text);
    out.raw(ansiText);
    out.zeros(EnvironmentRoom - ansiText.size());
    const QByteArray unicodeText = utf16(text);
    out.raw(unicodeText);
    out.zeros(EnvironmentRoom * 2 - unicodeText.size());
}

} // namespace

QByteArray encodeShellLink(const ShellLinkData& link)
{
    Bytes out;
    writeHeader(out, link);
    if (!link.targetPath.isEmpty())
        writeLinkInfo(out, link.targetPath);
    // The string sections follow the format's fixed order, which a reader relies on because only
    // their flags and position tell them apart.
    writeString(out, link.description, "description");
    writeString(out, link.relativePath, "relative path");
    writeString(out, link.workingDirectory, "working directory");
    writeString(out, link.arguments, "arguments");
    writeString(out, link.iconPath, "icon location");
    if (!link.targetWithReferences.isEmpty())
        writeEnvironmentBlock(out, EnvironmentTargetSignature, link.targetWithReferences,
                              "target path");
    // This is the same test as the HasExpIcon flag in flagsOf.
    if (link.iconPath.contains(QLatin1Char('%')))
        writeEnvironmentBlock(out, EnvironmentIconSignature, link.iconPath, "icon location");
    out.number<std::uint32_t>(0); // terminal block
    return out.data();
}

bool isShellLink(const QByteArray& bytes)
{
    // Rebuilds the first 20 bytes writeHeader writes and compares them; a file shorter than the
    // 76-byte header is rejected even when those 20 bytes match.
    Bytes header;
    header.number<std::uint32_t>(HeaderSize);
    header.raw(QByteArray(reinterpret_cast<const char*>(LinkClassId), sizeof LinkClassId));
    return bytes.size() >= qsizetype(HeaderSize) && bytes.startsWith(header.data());
}

void requireShellLinkRoom(const QString& text, qsizetype room, const char* field)
{
    // Counts UTF-16 units, as writeString does: a 300-unit target path against its room of 259
    // throws.
    if (text.size() > room)
        throw ShellLinkFieldError(QStringLiteral("the %1 has %2 characters, its field holds %3")
                                      .arg(QLatin1String(field))
                                      .arg(text.size())
                                      .arg(room)
                                      .toStdString());
}

} // namespace zrv
