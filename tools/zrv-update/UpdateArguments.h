#pragma once

#include <QString>
#include <QStringList>

namespace zrv {

// The command line of zrv-update:
//   zrv-update [--machine DIR] check|msg-check|check-update LOCATION VERSION LANGUAGE
//   zrv-update [--machine DIR] check-section LOCATION VERSION LANGUAGE SECTION
//   zrv-update [--machine DIR] setup|update|view LOCATION VERSION LANGUAGE
//   zrv-update [--machine DIR] view-last SOURCE LOCATION VERSION LANGUAGE
//   zrv-update --help
struct UpdateArguments
{
    enum class Command {
        Check,
        MsgCheck,
        CheckUpdate,
        CheckSection,
        Setup,
        Update,
        View,
        ViewLast
    };

    bool help = false; // then nothing else is read
    QString machineRoot;
    Command command = Command::Check;
    QString source; // view-last: "HTTP" or "LOCAL"
    QString location;
    QString version;
    QString language;
    QString section; // check-section

    // The commands that fill the information window.
    bool showsWindow() const { return command == Command::View || command == Command::ViewLast; }

    // Empty error when the line is one of the forms above.
    static UpdateArguments parse(const QStringList& arguments, QString& error);
    static QString usage();
};

} // namespace zrv
