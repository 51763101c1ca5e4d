#pragma once

#include <QList>
#include <QString>
#include <cstdint>

namespace zrv {

class XmlNode;

// One file entry of a release descriptor, as the engine reads it (fileInfo).
struct FileInfo
{
    QString adate;          // "date"
    QString description;    // "description"
    QString location;       // "location", the folder URL the file is downloaded from
    QString destination;    // "destination", a target folder that may hold placeholders
    QString aTime;          // "time"
    QString version;        // "version"
    QString Name;           // the element's local name: the file name
    std::int16_t major = 0; // "major"; 0 when absent or not a number
    QString sha256;         // "sha256", the hex digest the downloaded file must have; may be empty

    // readEntry: every attribute read on its own, a missing one leaving its default.
    static FileInfo readEntry(const XmlNode& element);
};

using FileInfoList = QList<FileInfo>;

} // namespace zrv
