#pragma once

#include <QList>
#include <QString>

namespace zrv::setup {

// What a language fixes for every page: its brand, its place in the language list and
// the host label of its free sign-up.
struct BrandProfile
{
    QString language; // "dutch", "english", ...
    int lcid = 0;
    int comboIndex = 0;
    QString listItem; // "Dutch", "English", ...
    QString brand;    // the logo resource: "ZORVA", "QUIL", "FJORN"
    QString windowTitle;
    QString freeSignupHostLabel;
};

// In list order.
const QList<BrandProfile>& brandProfiles();
// The profile of a Windows language identifier; English for any identifier without one.
const BrandProfile& brandProfileOfLcid(int lcid);
// The profile of a lower-case language word; English for an unknown word.
const BrandProfile& brandProfileOf(const QString& language);

} // namespace zrv::setup
