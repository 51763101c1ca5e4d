#pragma once

#include <QString>

namespace zrv::setup {

// An e-mail address as the e-mail page takes it apart: trimmed once and in lower case
// (the service's addresses are), so that no blank or letter case reaches a key name,
// a credential or a folder name.
struct AccountAddress
{
    QString address;
    QString localPart;  // before the first "@"
    QString domainPart; // from the first "@" on, the "@" included

    explicit AccountAddress(const QString& typed);

    // Has an "@" and a ".".
    bool looksValid() const;
    // The dictionary key of the domain: the domain without its "@" and its dots.
    QString domainKey() const;
};

// Whether a dictionary's domain word can stand as the host of the account's servers:
// a host name with an optional port, nothing that would change the URL it goes into.
bool isHostWithPort(const QString& word);

} // namespace zrv::setup
