/*
 * Tests AnswerFile::read, which parses the unattended answer file into fields and throws
 * AnswerFileError when it refuses the file. The error text starts with the file's path, then the
 * line, section and key. Each case is written to answers.ini in a temporary directory and read
 * back. The cases cover the shipped examples, every section, quoting, field lengths, encodings,
 * folder rules and message box ids. Refusal cases compare only the start of the error text after
 * the path, so a message may carry more than a case spells out.
 */
#include "config/MessageBoxIds.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"
#include "unattended/AnswerFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zrv::test {
namespace {

using setup::AnswerFile;
using setup::AnswerFileError;

const QByteArray Start = "[Wizard]\nLanguage = English\nAccount = existing\n[Existing]\n";

// Builds UTF-16 bytes by hand, two per QChar in the chosen order, with 0xFEFF first unless
// byteOrderMark is false. A character beyond the BMP is already two surrogate QChars in a QString,
// so it comes out as a pair.
QByteArray utf16(const QString& text, bool littleEndian, bool byteOrderMark = true)
{
    QByteArray bytes;
    for (const QChar c : (byteOrderMark ? QString(QChar(0xFEFF)) : QString()) + text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

class AnswerFileTest : public ::testing::Test
{
protected:
    // Every call truncates and rewrites the same answers.ini, so a case in a loop never sees an
    // earlier case's text. The returned path is the prefix that error messages begin with.
    QString write(const QByteArray& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("answers.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }

    QTemporaryDir m_dir;
};

// Reads every .ini under examples/answers in the source tree. The count of 6 makes an added or
// lost example fail here as well.
TEST_F(AnswerFileTest, EveryExampleReads)
{
    const QDir examples(
        QString::fromStdString((TestMachine::sourceDir() / "examples" / "answers").string()));
    const QStringList files = examples.entryList({QStringLiteral("*.ini")});
    EXPECT_EQ(files.size(), 6);
    for (const QString& name : files)
        EXPECT_NO_THROW(AnswerFile::read(examples.filePath(name))) << name.toStdString();
}

TEST_F(AnswerFileTest, ReadsEverySection)
{
    const AnswerFile answers = AnswerFile::read(write(
        "# comment\n[Wizard]\nLanguage = french\nAccount = new\n"
        "[New]\nOffer = Personal\n"
        "[Form]\nlogin = ada\nterms = yes\n"
        "[Install]\nOutlookExpressAccount = no\nFolder = C:\\Apps\nCancel = During-Downloads\n"
        "[Success]\nDriveShortcut = no\nMailClient = office outlook\n"
        "Finish = now\n"
        "[Messages]\nFrmSuccess.noTrayProgram = ok\n"
        "frm_registration.cancel = No\n"));
    // Language is written in lower case yet comes back as French, and Offer = Personal reads as 3.
    // The message answers ok and No show that values are matched whatever their case.
    EXPECT_EQ(answers.language, QStringLiteral("French"));
    EXPECT_EQ(answers.account, AnswerFile::Account::New);
    EXPECT_EQ(answers.offer, 3);
    // form keeps its pairs in file order, so index 1 is the second line, terms.
    ASSERT_EQ(answers.form.size(), 2);
    EXPECT_EQ(answers.form[1], (std::pair{QStringLiteral("terms"), QStringLiteral("yes")}));
    EXPECT_FALSE(answers.outlookExpressAccount);
    // The text has no OfficeOutlookToolbar or TrayShortcut line, so these true values are what the
    // reader gives an absent key.
    EXPECT_TRUE(answers.officeOutlookToolbar);
    EXPECT_EQ(answers.folder, QStringLiteral("C:\\Apps"));
    EXPECT_TRUE(answers.cancelDuringDownloads);
    EXPECT_TRUE(answers.trayShortcut);
    EXPECT_FALSE(answers.driveShortcut);
    // MailClient = office outlook reads as 1.
    EXPECT_EQ(answers.mailClient, 1);
    EXPECT_TRUE(answers.finishNow);
    EXPECT_EQ(answers.messages.value(QStringLiteral("FrmSuccess.noTrayProgram")), MsgBox::Ok);
    EXPECT_EQ(answers.messages.value(QStringLiteral("frm_registration.cancel")), MsgBox::No);
}

TEST_F(AnswerFileTest, QuotedValuesKeepTheirBlanksAndFieldsTakeTheirLength)
{
    const QString a50(50, u'a');
    const QString p35(35, u'p');
    // A quoted value keeps its blanks and reads a doubled quote as one quote, and it may hold ;
    // and #. An unquoted value is trimmed at both ends, with a CR before the newline dropped, and
    // keeps inner quotes as written. The a50 and p35 cases sit exactly at the Address and Password
    // limits; the surrounding quotes do not count toward the limit.
    const struct
    {
        QByteArray lines; // the [Existing] section's
        QString address;
        QString password;
    } cases[] = {
        {"Address = a@b.c\nPassword = \" pia pw \"\n", "a@b.c", " pia pw "},
        {"Address = a@b.c\nPassword = \"say \"\"hi\"\"\"\n", "a@b.c", "say \"hi\""},
        {"Address = a@b.c\nPassword = \"\"\"\"\n", "a@b.c", "\""},
        {"Address = a@b.c\nPassword = \"\"\n", "a@b.c", ""},
        {"Address = a@b.c\nPassword = \"a;b # c\"\n", "a@b.c", "a;b # c"},
        {"Address = a@b.c\nPassword =   two words  \r\n", "a@b.c", "two words"},
        {"Address = a@b.c\nPassword = a\"b\"\n", "a@b.c", "a\"b\""},
        {"Address = \"  a@b.c\"\nPassword = x\n", "  a@b.c", "x"},
        {"Address = " + a50.toUtf8() + "\nPassword = " + p35.toUtf8() + "\n", a50, p35},
        {"Address = a@b.c\nPassword = \"" + p35.toUtf8() + "\"\n", "a@b.c", p35},
        // The fields count UTF-16 units, not bytes.
        {"Address = a@b.c\nPassword = " + QString(35, QChar(0xE9)).toUtf8() + "\n", "a@b.c",
         QString(35, QChar(0xE9))},
    };
    for (const auto& c : cases) {
        // Each case catches its own refusal, so one refused case reports its message and the loop
        // goes on to the rest.
        try {
            const AnswerFile answers = AnswerFile::read(write(Start + c.lines));
            EXPECT_EQ(answers.address, c.address) << c.lines.constData();
            EXPECT_EQ(answers.password, c.password) << c.lines.constData();
        } catch (const AnswerFileError& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// Names that only begin with or contain a device name, such as CONSOLE, COM10, com0 or nulls, are
// accepted. The device names that are refused are in the refusal test.
TEST_F(AnswerFileTest, TakesFoldersThatOnlyLookLikeDevices)
{
    for (const char* folder : {"C:\\CONSOLE", "C:\\COM10", "C:\\com0", "C:\\nulls\\x",
                               "C:\\auxiliary.txt", "C:\\LPT", "C:\\my.con"}) {
        // The Address line is included because [Existing] is refused without it, as the refusal
        // test's missing-Address case shows.
        const QByteArray text = Start + "Address = a@b.c\n[Install]\nFolder = " + folder + "\n";
        try {
            EXPECT_EQ(AnswerFile::read(write(text)).folder, QString::fromUtf8(folder));
        } catch (const AnswerFileError& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// Every box the wizard can show can be answered, those named by their page too.
TEST_F(AnswerFileTest, AnswersEveryMessageBoxId)
{
    // Every id that setup::messageBoxIds lists is answered ok, written in the case the list gives.
    // The check below then looks up a sample of ids from several pages and engines.
    QByteArray text = Start + "Address = a@b.c\n[Messages]\n";
    for (const QString& id : setup::messageBoxIds())
        text += id.toUtf8() + " = ok\n";
    const AnswerFile answers = AnswerFile::read(write(text));
    for (const char* id :
         {"FrmSelectLanguage.noRights", "FrmSelectLanguage.instanceLock",
          "FrmSelectLanguage.journal", "frmSetup.cancelInstall", "SetupZI.recovered",
          "Frmsignup.descriptorRefused", "frmSetup.releaseFileFailure",
          "frm_choice.certificateRefused", "LanguageEngine.status401", "VersionEngine.failure"})
        EXPECT_EQ(answers.messages.value(QString::fromLatin1(id)), MsgBox::Ok) << id;
}

TEST_F(AnswerFileTest, ReadsUtf8AndUtf16WithAByteOrderMark)
{
    const QString text =
        QStringLiteral("[Wizard]\r\nLanguage = French\r\nAccount = existing\r\n[Existing]\r\n"
                       "Address = \u00e5sa@b.c\r\nPassword = \" p\u00e4ss \u20ac\U0001F511 \"\r\n");
    // The same text in four encodings must read alike. That includes the non-ASCII address, the
    // quoted password's outer blanks, and the key character beyond the BMP, which UTF-16 stores as
    // a surrogate pair.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-16LE", utf16(text, true)},
        {"UTF-16BE", utf16(text, false)},
    };
    for (const auto& c : cases) {
        try {
            const AnswerFile answers = AnswerFile::read(write(c.bytes));
            EXPECT_EQ(answers.language, QStringLiteral("French")) << c.name;
            EXPECT_EQ(answers.address, QStringLiteral("\u00e5sa@b.c")) << c.name;
            EXPECT_EQ(answers.password, QStringLiteral(" p\u00e4ss \u20ac\U0001F511 ")) << c.name;
        } catch (const AnswerFileError& error) {
            ADD_FAILURE() << c.name << ": " << error.what();
        }
    }
}

TEST_F(AnswerFileTest, ABadFileIsRefusedWithItsLineAndKey)
{
    const QByteArray start = Start + "Address = a@b.c\n";
    const struct
    {
        QByteArray text;
        const char* where; // after the file's path
    } cases[] = {
        {start + "Pasword = x\n", ":6: [Existing] Pasword: unknown key"},
        {start + "[Instal]\nFolder = default\n", ":7: [Instal] Folder: unknown section"},
        {start + "[Install]\nOfficeOutlookToolbar = maybe\n",
         ":7: [Install] OfficeOutlookToolbar: \"maybe\" is not one of"},
        {start + "[Install]\nFolder = zorva\n", ":7: [Install] Folder: \"zorva\" is neither"},
        {start + "[Install]\nFolder = D:\\Programs\n",
         ":7: [Install] Folder: \"D:\\Programs\" is on drive D:, and the machine has drive C: "
         "only"},
        {start + "[Install]\nFolder = C:\\..\\..\\etc\n",
         ":7: [Install] Folder: \"C:\\..\\..\\etc\" names a folder by \"..\""},
        {start + "[Install]\nFolder = C:\\a|b\n",
         ":7: [Install] Folder: \"C:\\a|b\" holds \"a|b\", which is not a folder name"},
        {start + "[Install]\nCancel = yes\n",
         ":7: [Install] Cancel: \"yes\" is not one of: during-downloads, no"},
        {"[Wizard]\nLanguage = Klingon\n", ":2: [Wizard] Language: \"Klingon\" is not a language"},
        {start + "[Messages]\nFrmSuccess.noTrayProgram = perhaps\n",
         ":7: [Messages] FrmSuccess.noTrayProgram:"},
        {start + "just words\n", ":6: [Existing] : a line reads Key = value"},
        {"Language = English\n", ":1: [] Language: a key before the first section"},
        {start + "[Success\n", ":6: [Existing] : a section line reads [Name]"},
        {"[Wizard]\nAccount = existing\n", ": [Wizard] Language is missing"},
        {"[Wizard]\nLanguage = English\nAccount = new\n", ": [New] Offer is missing"},
        {"[Wizard]\nLanguage = English\nAccount = existing\n", ": [Existing] Address is missing"},
        {start + "Password = \"open\n", ":6: [Existing] Password: the quote is not closed"},
        {start + "Password = \"open\"\"\n", ":6: [Existing] Password: the quote is not closed"},
        {start + "Password = \"pw\" ; note\n",
         ":6: [Existing] Password: text after the closing quote"},
        {start + "Password = \"pw\"\"\"x\n",
         ":6: [Existing] Password: text after the closing quote"},
        {"[Wizard]\nLanguage = \"English\n", ":2: [Wizard] Language: the quote is not closed"},
        {Start + "Address = " + QByteArray(51, 'a') + "\n",
         ":5: [Existing] Address: 51 characters, more than the 50"},
        {start + "Password = " + QByteArray(36, 'p') + "\n",
         ":6: [Existing] Password: 36 characters, more than the 35"},
        {start + "Password = \" " + QByteArray(35, 'p') + "\"\n",
         ":6: [Existing] Password: 36 characters"},
        {start + "Password = P\xE4ss\n", ":6: the file is not UTF-8 text"},
        {start + "Password = \xC3\nFinish = now\n", ":6: the file is not UTF-8 text"},
        {start + QByteArray("Password = a\0b\n", 15), ":6: a NUL byte: the file is not UTF-8 text"},
        {utf16(QString::fromUtf8(start), true, false),
         ":1: a NUL byte: the file is not UTF-8 text"},
        {utf16(QString::fromUtf8(start) + QChar(0) + u'\n', true), ":6: a NUL character"},
        {utf16(QString::fromUtf8(start) + QChar(0xD800) + u'\n', false),
         ":6: the file is not UTF-16 text"},
        {utf16(QString::fromUtf8(start), true) + "\n", ":6: the file is not UTF-16 text"},
        {start + "[Install]\nFolder = C:\\NUL\n",
         ":7: [Install] Folder: \"C:\\NUL\" holds \"NUL\", which names a device"},
        {start + "[Install]\nFolder = C:\\COM1\n", ":7: [Install] Folder: \"C:\\COM1\" holds"},
        {start + "[Install]\nFolder = C:\\Program Files\\CON\n", ":7: [Install] Folder:"},
        {start + "[Install]\nFolder = C:\\Data\\aux.txt\n", ":7: [Install] Folder:"},
        {start + "[Install]\nFolder = C:\\prn\\zorva\n", ":7: [Install] Folder:"},
        {start + "[Install]\nFolder = C:\\Lpt9 .log\n", ":7: [Install] Folder:"},
        {start + "[Install]\nFolder = \"C:\\x\\nul \"\n", ":7: [Install] Folder:"},
        {start + "[Install]\nFolder = C:\\CON.\n", ":7: [Install] Folder:"},
        {start + "[Install]\nFolder = C:\\" + QByteArray(246, 'f') + "\n",
         ":7: [Install] Folder: 249 characters, more than the 248"},
        {start + "[Messages]\nFrmSuccess.noTrayProgam = ok\n",
         ":7: [Messages] FrmSuccess.noTrayProgam: unknown message box id"},
        {start + "[Messages]\nfrmsetup.cancelinstall = yes\n",
         ":7: [Messages] frmsetup.cancelinstall: unknown message box id (ids keep their case: "
         "frmSetup.cancelInstall)"},
        {start + "[Messages]\nFrmSelectLanguage = yes\n", ":7: [Messages] FrmSelectLanguage:"},
        {start + "[Form]\nlogin = " + QByteArray(256, 'l') + "\n",
         ":7: [Form] login: 256 characters, more than the 255"},
        {start + "[Form]\nnote = " + QByteArray(5 * 1024 * 1024, 'x') + "\n",
         ": more than the 65536 bytes"},
    };
    // Each case must throw; reaching the line after read counts as a failure, and the case's bytes
    // are printed.
    for (const auto& c : cases) {
        const QString path = write(c.text);
        try {
            AnswerFile::read(path);
            ADD_FAILURE() << "accepted: " << c.text.constData();
        } catch (const AnswerFileError& error) {
            // what() is read as UTF-8 and must begin with the exact path written, followed by the
            // case's where text.
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(path + QLatin1String(c.where)))
                << error.what() << "\nexpected " << c.where;
        }
    }
    // A path with no file behind it is refused with the same error type.
    EXPECT_THROW(AnswerFile::read(m_dir.filePath(QStringLiteral("missing.ini"))), AnswerFileError);
}

} // namespace
} // namespace zrv::test
