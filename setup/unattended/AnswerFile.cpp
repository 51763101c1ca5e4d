/*
 * Reads an unattended installation's answer file into an AnswerFile, and throws AnswerFileError
 * naming the file, line and key for anything it cannot use. AnswerFile::read caps the bytes and
 * textLines decodes them into lines. Each line is then trimmed, classed as a comment, a section
 * header or a Key = value line, unquoted, and handed to Reader::apply. apply handles Form and
 * Messages itself and sends every other section through a table of setters keyed by section and
 * then key; each setter checks the value with oneOf, yesNo, text, fitting or folder before storing
 * it. After the last line, read checks that the required keys were given.
 */
#include "unattended/AnswerFile.h"

#include "config/BrandProfile.h"
#include "config/MessageBoxIds.h"
#include "machine/WindowsNames.h"
#include "pages/SignupLimits.h"
#include "ui/MessageBox.h"

#include <QFile>
#include <QStringDecoder>
#include <functional>
#include <map>

namespace zrv::setup {
namespace {

// The examples take well under a kilobyte; a file far larger is no answer file.
constexpr qint64 FileMaxBytes = 64 * 1024;
// A sign-up field takes a line of text; the service's longest takes 40.
constexpr int FormValueMaxLength = 255;
// What CreateDirectory takes: MAX_PATH less room for a file name of 8.3 characters.
constexpr int FolderMaxLength = 248;

// One answer line as the reader sees it; section carries over from the last header, so fail can
// say where a value came from.
struct Line
{
    // Counts every physical line from 1, comments and blanks included, so it matches an editor's
    // numbering.
    int number = 0;
    QString section;
    QString key;
    QString value;
};

// Checks a Line's value and stores it in the AnswerFile held by reference, which must outlive the
// Reader; every refusal throws, so a method that returns gives a usable value.
class Reader
{
public:
    Reader(const QString& path, AnswerFile& answers) : m_path(path), m_answers(answers) {}

    // On a malformed header the key has been cleared and section is still the previous one, so the
    // prefix reads like "a.ini:7: [Wizard] : ...".
    [[noreturn]] void fail(const Line& line, const QString& problem) const
    {
        throw AnswerFileError(QStringLiteral("%1:%2: [%3] %4: %5")
                                  .arg(m_path)
                                  .arg(line.number)
                                  .arg(line.section, line.key, problem)
                                  .toStdString());
    }

    // The value is lowered before lookup, so only lower-case map keys can ever match; "Max" finds
    // "max" and gives 2 for Offer. On a miss the message lists the accepted names in the map's
    // sorted order.
    template <class T> T oneOf(const Line& line, const std::map<QString, T>& values) const
    {
        const auto found = values.find(line.value.toLower());
        if (found == values.end()) {
            QStringList names;
            for (const auto& [name, value] : values)
                names << name;
            fail(line, QStringLiteral("\"%1\" is not one of: %2")
                           .arg(line.value, names.join(QLatin1String(", "))));
        }
        return found->second;
    }

    bool yesNo(const Line& line) const
    {
        return oneOf<bool>(line, {{QStringLiteral("yes"), true}, {QStringLiteral("no"), false}});
    }

    // Refuses an empty value, including one written as "" in quotes.
    QString text(const Line& line) const
    {
        if (line.value.isEmpty())
            fail(line, QStringLiteral("a value is needed"));
        return line.value;
    }

    // The field would cut a longer value and sign in with what is left.
    QString fitting(const Line& line, int maxLength,
                    const QString& limit = QStringLiteral("the field takes")) const
    {
        // QString::size counts UTF-16 code units, so a character outside the Basic Multilingual
        // Plane counts as two towards maxLength.
        if (line.value.size() > maxLength)
            fail(line, QStringLiteral("%1 characters, more than the %2 that %3")
                           .arg(line.value.size())
                           .arg(maxLength)
                           .arg(limit));
        return line.value;
    }

    QString folder(const Line& line) const;

    void apply(const Line& line);

private:
    QString m_path;
    AnswerFile& m_answers;
};

// The table is rebuilt on every call, and each setter captures line and a by reference, so the
// setters are only valid within this call.
void Reader::apply(const Line& line)
{
    AnswerFile& a = m_answers;
    using Setter = std::function<void()>;
    // Section and key names are matched exactly, with their case; only values go through oneOf
    // without case.
    const std::map<QString, std::map<QString, Setter>> keys = {
        {QStringLiteral("Wizard"),
         {{QStringLiteral("Language"),
           [&] {
               // Matching ignores case, but the list item's own spelling is stored, so "english"
               // stores the exact text that chooseItem will later look for.
               for (const BrandProfile& profile : brandProfiles()) {
                   if (profile.listItem.compare(line.value, Qt::CaseInsensitive) == 0) {
                       a.language = profile.listItem;
                       return;
                   }
               }
               fail(line, QStringLiteral("\"%1\" is not a language of the list").arg(line.value));
           }},
          {QStringLiteral("Account"),
           [&] {
               a.account = oneOf<AnswerFile::Account>(
                   line, {{QStringLiteral("existing"), AnswerFile::Account::Existing},
                          {QStringLiteral("new"), AnswerFile::Account::New}});
           }}}},
        {QStringLiteral("Existing"),
         {{QStringLiteral("Address"),
           [&] {
               // Called only for its check: an empty address is refused, while an empty password
               // is accepted.
               text(line);
               a.address = fitting(line, AddressMaxLength);
           }},
          {QStringLiteral("Password"), [&] { a.password = fitting(line, PasswordMaxLength); }}}},
        {QStringLiteral("New"),
         {{QStringLiteral("Offer"),
           [&] {
               // Offers are stored as 1 to 4 so that 0 can mean none was given, which read checks
               // for a new account.
               a.offer = oneOf<int>(line, {{QStringLiteral("free"), 1},
                                           {QStringLiteral("max"), 2},
                                           {QStringLiteral("personal"), 3},
                                           {QStringLiteral("trial"), 4}});
           }}}},
        {QStringLiteral("Install"),
         {{QStringLiteral("OutlookExpressAccount"), [&] { a.outlookExpressAccount = yesNo(line); }},
          {QStringLiteral("OfficeOutlookToolbar"), [&] { a.officeOutlookToolbar = yesNo(line); }},
          {QStringLiteral("Folder"), [&] { a.folder = folder(line); }},
          {QStringLiteral("Cancel"),
           [&] {
               a.cancelDuringDownloads =
                   oneOf<bool>(line, {{QStringLiteral("no"), false},
                                      {QStringLiteral("during-downloads"), true}});
           }}}},
        {QStringLiteral("Success"),
         {{QStringLiteral("TrayShortcut"), [&] { a.trayShortcut = yesNo(line); }},
          {QStringLiteral("DriveShortcut"), [&] { a.driveShortcut = yesNo(line); }},
          {QStringLiteral("MailClient"),
           [&] {
               // Stored as the success page's list index; while unset, successChoices leaves the
               // list's choice alone.
               a.mailClient = oneOf<int>(line, {{QStringLiteral("outlook express"), 0},
                                                {QStringLiteral("office outlook"), 1}});
           }},
          {QStringLiteral("Finish"),
           [&] {
               a.finishNow = oneOf<bool>(
                   line, {{QStringLiteral("later"), false}, {QStringLiteral("now"), true}});
           }}}},
    };
    // Form keys are not checked, and repeated keys are all kept in file order as name/value pairs.
    if (line.section == QLatin1String("Form")) {
        a.form.append({line.key, fitting(line, FormValueMaxLength)});
        return;
    }
    if (line.section == QLatin1String("Messages")) {
        // An answer under a mistyped id would never be given, and the run would stop at
        // the box it meant.
        if (!isMessageBoxId(line.key)) {
            // A key that matches an id except for case gets a message naming the id with its right
            // case.
            for (const QString& id : messageBoxIds()) {
                if (id.compare(line.key, Qt::CaseInsensitive) == 0)
                    fail(
                        line,
                        QStringLiteral("unknown message box id (ids keep their case: %1)").arg(id));
            }
            fail(line, QStringLiteral("unknown message box id"));
        }
        // insert replaces an earlier answer for the same id, so the last line for a box wins.
        a.messages.insert(line.key, oneOf<int>(line, {{QStringLiteral("ok"), MsgBox::Ok},
                                                      {QStringLiteral("cancel"), MsgBox::Cancel},
                                                      {QStringLiteral("yes"), MsgBox::Yes},
                                                      {QStringLiteral("no"), MsgBox::No},
                                                      {QStringLiteral("abort"), MsgBox::Abort},
                                                      {QStringLiteral("retry"), MsgBox::Retry},
                                                      {QStringLiteral("ignore"), MsgBox::Ignore}}));
        return;
    }
    // An unknown section is reported before any key is looked at; in a known section, only the key
    // is reported.
    const auto section = keys.find(line.section);
    if (section == keys.end())
        fail(line, QStringLiteral("unknown section"));
    const auto key = section->second.find(line.key);
    if (key == section->second.end())
        fail(line, QStringLiteral("unknown key"));
    // Runs the setter, which throws if the value is refused.
    key->second();
}

// Empty for the default folder.
QString Reader::folder(const Line& line) const
{
    // text refuses an empty value and fitting caps its length, both before "default" is
    // recognised.
    text(line);
    const QString folder =
        fitting(line, FolderMaxLength, QStringLiteral("a folder's path may have on Windows"));
    if (folder.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        return {};
    // Needs a letter, a colon and a backslash: "C:\Programs" passes, while "C:Programs" and
    // "Programs" are refused here.
    if (folder.size() < 3 || folder[1] != u':' || folder[2] != u'\\' || !folder[0].isLetter())
        fail(line, QStringLiteral("\"%1\" is neither default nor a folder such as C:\\Programs")
                       .arg(folder));
    if (folder[0].toUpper() != u'C')
        fail(line, QStringLiteral("\"%1\" is on drive %2:, and the machine has drive C: only")
                       .arg(folder, folder[0].toUpper()));
    // The rest is split at backslashes with empty parts skipped, so "C:\" alone yields no parts
    // and is returned as it is, and doubled backslashes pass.
    for (const QString& name : folder.mid(3).split(u'\\', Qt::SkipEmptyParts)) {
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            fail(line, QStringLiteral("\"%1\" names a folder by \"%2\"; give the folder itself")
                           .arg(folder, name));
        // Besides forbidden characters, a part ending in a space or a dot is refused.
        if (hasForbiddenNameCharacter(name) || name.endsWith(u' ') || name.endsWith(u'.'))
            fail(line, QStringLiteral("\"%1\" holds \"%2\", which is not a folder name")
                           .arg(folder, name));
        if (isDeviceName(name))
            fail(line, QStringLiteral("\"%1\" holds \"%2\", which names a device, not a folder")
                           .arg(folder, name));
    }
    return folder;
}

// A value in double quotes keeps its blanks; a quote inside is written twice.
QString unquoted(const Reader& reader, const Line& line, const QString& value)
{
    // An unquoted value is returned as it stands, so any quotes inside it are kept literally.
    if (!value.startsWith(u'"'))
        return value;
    QString result;
    // Starts after the opening quote. A doubled quote adds one quote and skips the second, and a
    // single quote must be the last character; "a ""b"" " gives a "b" with its trailing blank.
    for (qsizetype i = 1; i < value.size(); ++i) {
        if (value[i] != u'"') {
            result += value[i];
        } else if (i + 1 < value.size() && value[i + 1] == u'"') {
            result += u'"';
            ++i;
        } else {
            if (i + 1 < value.size())
                reader.fail(line,
                            QStringLiteral(
                                "text after the closing quote (a quote inside is written \"\")"));
            return result;
        }
    }
    // Reached when the text ends without a closing quote, including a value that is a lone quote.
    reader.fail(line, QStringLiteral("the quote is not closed"));
}

// Used for decoding problems, which arise before any section or key is known, so the prefix is
// path and line only.
[[noreturn]] void refuse(const QString& path, qsizetype lineNumber, const QString& problem)
{
    throw AnswerFileError(
        QStringLiteral("%1:%2: %3").arg(path).arg(lineNumber).arg(problem).toStdString());
}

// Windows editors save as UTF-8 or as UTF-16 with a byte order mark; both are read.
// A NUL is refused: it would end the error messages that quote the line.
QStringList textLines(const QString& path, QByteArray bytes)
{
    // The byte order mark picks the byte order, and the loop below starts at 2 to skip it.
    const bool littleEndian = bytes.startsWith("\xFF\xFE");
    QStringList lines;
    if (littleEndian || bytes.startsWith("\xFE\xFF")) {
        QString text;
        text.reserve(bytes.size() / 2);
        // Each pair of bytes makes one code unit; an odd trailing byte is left out of the text and
        // charged to the last line below.
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            const auto first = static_cast<unsigned char>(bytes[i]);
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            // Little-endian bytes 0x41 0x00 give 0x0041; big-endian bytes 0x00 0x41 give the same.
            text +=
                QChar(littleEndian ? char16_t(first | second << 8) : char16_t(first << 8 | second));
        }
        // Lines are split at LF only, so the CR of a CRLF stays at the end of the line until read
        // trims it.
        lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(QChar::Null))
                refuse(path, i + 1, QStringLiteral("a NUL character"));
            // isValidUtf16 refuses unpaired surrogates.
            if (!lines[i].isValidUtf16() || (i + 1 == lines.size() && bytes.size() % 2 != 0))
                refuse(path, i + 1,
                       QStringLiteral("the file is not UTF-16 text, though it begins as such"));
        }
        return lines;
    }
    // A UTF-8 byte order mark is dropped only at the very start of the file.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Line by line, so that a refusal names its line; a BOM at a line's start is its text.
    const QList<QByteArray> rawLines = bytes.split('\n');
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        if (rawLines[i].contains('\0'))
            refuse(path, i + 1,
                   QStringLiteral("a NUL byte: the file is not UTF-8 text "
                                  "(UTF-16 is read with a byte order mark only)"));
        // A fresh stateless decoder for each line means hasError describes this line alone.
        // ConvertInitialBom keeps a BOM at a line's start as a character instead of dropping it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        lines << utf8.decode(rawLines[i]);
        if (utf8.hasError())
            refuse(path, i + 1,
                   QStringLiteral("the file is not UTF-8 text "
                                  "(UTF-16 is read with a byte order mark only)"));
    }
    return lines;
}

} // namespace

// Any problem throws, so no partly read AnswerFile is ever returned.
AnswerFile AnswerFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AnswerFileError(
            QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString()).toStdString());
    AnswerFile answers;
    answers.path = path;
    Reader reader(path, answers);
    Line line;
    bool languageGiven = false;
    bool accountGiven = false;
    // Read no further than the limit: the path may name an endless stream.
    const QByteArray bytes = file.read(FileMaxBytes + 1);
    if (bytes.size() > FileMaxBytes)
        throw AnswerFileError(
            QStringLiteral("%1: more than the %2 bytes that an answer file may have")
                .arg(path)
                .arg(FileMaxBytes)
                .toStdString());
    const QStringList lines = textLines(path, bytes);
    for (const QString& raw : lines) {
        ++line.number;
        const QString text = raw.trimmed();
        // Cleared first so that a failure on a header line does not show the previous line's key.
        line.key.clear();
        line.value.clear();
        if (text.isEmpty() || text.startsWith(u';') || text.startsWith(u'#'))
            continue;
        if (text.startsWith(u'[')) {
            // Needs at least one character between the brackets. "[]" is refused, but "[ ]" trims
            // to an empty section name, so each key under it then fails as a key before the first
            // section.
            if (!text.endsWith(u']') || text.size() < 3)
                reader.fail(line, QStringLiteral("a section line reads [Name]"));
            line.section = text.mid(1, text.size() - 2).trimmed();
            continue;
        }
        // Only the first '=' splits, so a value may contain '='. A line without '=' gets an empty
        // key and is refused.
        const qsizetype equals = text.indexOf(u'=');
        line.key = equals < 0 ? QString() : text.left(equals).trimmed();
        if (line.key.isEmpty())
            reader.fail(line, QStringLiteral("a line reads Key = value"));
        if (line.section.isEmpty())
            reader.fail(line, QStringLiteral("a key before the first section"));
        // Trimming happens before unquoting, so quotes are the only way to keep blanks at either
        // end.
        line.value = unquoted(reader, line, text.mid(equals + 1).trimmed());
        reader.apply(line);
        // The flags are set only after apply returns, so they mean that a valid value was stored.
        languageGiven = languageGiven || (line.section == QLatin1String("Wizard") &&
                                          line.key == QLatin1String("Language"));
        accountGiven = accountGiven || (line.section == QLatin1String("Wizard") &&
                                        line.key == QLatin1String("Account"));
    }
    // These errors name the file but no line, since they concern the file as a whole.
    const auto missing = [&](const char* section, const char* key) {
        throw AnswerFileError(QStringLiteral("%1: [%2] %3 is missing")
                                  .arg(path, QLatin1String(section), QLatin1String(key))
                                  .toStdString());
    };
    if (!languageGiven)
        missing("Wizard", "Language");
    if (!accountGiven)
        missing("Wizard", "Account");
    // Address and Offer are required only for the account kind that was chosen.
    if (answers.account == Account::Existing && answers.address.isEmpty())
        missing("Existing", "Address");
    if (answers.account == Account::New && answers.offer == 0)
        missing("New", "Offer");
    return answers;
}

} // namespace zrv::setup
