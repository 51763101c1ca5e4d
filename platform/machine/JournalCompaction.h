#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>

namespace zrv {

// What the install journal still needs once a run has ended. The records of a run that
// is over (rolled back or uninstalled) will never be undone again, and a committed run's
// record of a target that an earlier committed run recorded too is never needed either:
// undoing the earlier run sets that target back after it. Both go, and with them the old
// data they keep, which may be a replaced credential or the bytes of a replaced file.
// The runs' own lines (begun, committed, ...) stay, so that run numbers never repeat.
struct JournalCompaction
{
    QList<QByteArray> records; // the records that stay, as they were written
    QStringList backups;       // the names of old bytes that no record needs any more
    qsizetype dropped = 0;
};

// records: the journal's records after its header, each "JSON<TAB>checksum". Nothing
// when one is not a record (the journal is then left as it is).
std::optional<JournalCompaction> compactJournal(const QList<QByteArray>& records);

} // namespace zrv
