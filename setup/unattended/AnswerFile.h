#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zrv::setup {

// A file that cannot serve as answers: the message names the file, the line and the key.
class AnswerFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The answers of an unattended installation, read from an INI file:
//
//   [Wizard]    Language = English | French | ...; Account = existing | new
//   [Existing]  Address, Password
//   [New]       Offer = free | max | personal | trial
//   [Form]      the sign-up form's fields by id or name, each set on every sign-up
//               page that has it (check boxes take yes or no)
//   [Install]   OutlookExpressAccount, OfficeOutlookToolbar = yes | no;
//               Folder = default | a Windows folder;
//               Cancel = no | during-downloads (Cancel clicked once the release's
//               files are being fetched)
//   [Success]   TrayShortcut, DriveShortcut = yes | no;
//               MailClient = Outlook Express | Office Outlook; Finish = later | now
//   [Messages]  a message box's id = ok | cancel | yes | no | abort | retry | ignore
//
// Lines starting with ";" or "#" are comments. A value in double quotes keeps its blanks
// ("" inside stands for one quote). Unknown sections, keys and message box ids, values
// outside their set, values longer than their field and folders that Windows would not
// make are refused. The file is UTF-8, or UTF-16 with a BOM, of at most 64 KiB.
struct AnswerFile
{
    enum class Account { Existing, New };

    QString path;
    QString language; // the language list's item
    Account account = Account::Existing;
    QString address;
    QString password;
    int offer = 0; // the registration type, 1 to 4
    QList<std::pair<QString, QString>> form;
    bool outlookExpressAccount = true;
    bool officeOutlookToolbar = true;
    QString folder; // empty: the default folder
    bool cancelDuringDownloads = false;
    bool trayShortcut = true;
    bool driveShortcut = true;
    std::optional<int> mailClient; // the success page's list index
    bool finishNow = false;
    QHash<QString, int> messages; // box id -> MsgBox answer

    // Throws AnswerFileError.
    static AnswerFile read(const QString& path);
};

} // namespace zrv::setup
