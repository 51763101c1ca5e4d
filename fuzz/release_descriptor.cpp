// The release descriptor as the update engine reads the setup server's copy: the text
// is loaded (UTF-8), then the release attributes and the file entries of every section
// of both release types are read.

#include "ReleaseDescriptors.h"

#include <cstdint>

using namespace zrv;

namespace {

const QString Language = QStringLiteral("english");
const QString Types[] = {QStringLiteral("FREE"), QStringLiteral("PREMIUM")};
const QString Sections[] = {QStringLiteral("zorvaDlls"), QStringLiteral("winDlls"),
                            QStringLiteral("languageFile"), QStringLiteral("othersFiles"),
                            QStringLiteral("scripts")};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReleaseDescriptors descriptors;
    descriptors.loadRemoteText(
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const QString& type : Types) {
        descriptors.getRemoteReleaseNumber(type, Language);
        descriptors.getReleaseAttribute(type, QStringLiteral("description"), Language);
        for (const QString& section : Sections)
            descriptors.getSectionEntries(type, section, Language);
    }
    return 0;
}
