#pragma once

#include <QString>
#include <QStringList>

namespace zrv::setup {

// A box that tells the user what became of the installation; it asks nothing, so an
// unattended run answers it itself.
struct InstallNotice
{
    QString id;
    QString text;
    int style = 0; // MsgBox

    static const QStringList Ids;
};

// The run ended before the product was whole and was undone (notUndone: what was not).
InstallNotice rolledBackNotice(const QStringList& notUndone);
// A run that was killed was undone at this start.
InstallNotice recoveredNotice(const QStringList& notUndone);
// The product is installed, but these extras are not.
InstallNotice extrasNotDoneNotice(const QStringList& extras);

// Shows the notice with the product's title.
void showNotice(const InstallNotice& notice);

} // namespace zrv::setup
