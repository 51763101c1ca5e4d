#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace zrv {

// A text that does not fit its field of the link format.
class ShellLinkFieldError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// What the target file was when the link was made, as the link's header records it.
struct ShellLinkTargetFacts
{
    std::uint32_t attributes = 0;   // FILE_ATTRIBUTE_* bits
    std::uint64_t creationTime = 0; // FILETIME: 100 ns units since 1601, 0 when unknown
    std::uint64_t accessTime = 0;
    std::uint64_t writeTime = 0;
    std::uint32_t size = 0; // low 32 bits
};

// One shell link as the shell saves it. Empty texts are left out of the file.
struct ShellLinkData
{
    QString targetPath;           // full path on a fixed drive ("C:\..."); empty: no target
    QString targetWithReferences; // the target as given when it holds %NAME% references
    ShellLinkTargetFacts target;
    QString description;
    QString relativePath; // from the link's folder: ".\x.exe", "..\..\y\x.exe"
    QString workingDirectory;
    QString arguments;
    QString iconPath; // as given; %NAME% references are kept for the shell to expand
    std::int32_t iconIndex = 0;
    std::uint32_t showCommand = 1; // SW_SHOWNORMAL
};

// The link in the published binary format: the header, link information naming the
// target's volume and path (ANSI and Unicode), the texts as Unicode string data, an
// environment block for a target or icon path with references, and the terminal
// block. Throws ShellLinkFieldError when a text does not fit its field.
QByteArray encodeShellLink(const ShellLinkData& link);

// Throws ShellLinkFieldError when the text has more characters than its field holds;
// field names it in the error.
void requireShellLinkRoom(const QString& text, qsizetype room, const char* field);

// Whether bytes begin as a shell link does: its header's size and class identifier.
constexpr qsizetype ShellLinkHeaderBytes = 0x4C;
bool isShellLink(const QByteArray& bytes);

} // namespace zrv
