/*
 * Runs the uninstaller end to end on a test machine, with message boxes recorded and answered from
 * a queue instead of shown. Each test builds an InstalledMachine, may damage, lock or redirect
 * something, runs the uninstaller silent or asked, and then checks the status, the boxes asked,
 * the files and registry against a snapshot, the journal bytes, the log and the tray program.
 * InstalledMachine keeps snapshots from before and after the installation, and the running tray
 * program, so a test can tell an untouched machine from an undone one.
 */
#include "Uninstaller.h"
#include "machine/InstallJournal.h"
#include "machine/InstallLog.h"
#include "machine/InstanceLock.h"
#include "machine/MachineFolders.h"
#include "registry/RegistryStore.h"
#include "support/ChildProgram.h"
#include "support/LockHolder.h"
#include "support/MachineSnapshot.h"
#include "support/MessageBoxIds.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"
#include "xml/XmlDocument.h"

#include <QFile>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace zrv;
using zrv::tools::Uninstaller;
namespace fs = std::filesystem;

namespace {

// Ends in a backslash so file names can be appended; the constructor chops it off to make the
// folder itself.
const QString Folder = QStringLiteral("C:\\Program Files\\zorva\\");
// A system file outside the product folder that the installation overwrites, so undoing it needs
// the old bytes the journal kept in its backup folder.
const QString Shared = QStringLiteral("C:\\WINDOWS\\system32\\shared.xml");

// The text is parsed first so a malformed literal fails the test; the ASSERT returns from this
// helper only, not from the calling test.
void writeXml(const QString& windowsPath, const char* text)
{
    XmlDocument document;
    ASSERT_TRUE(document.loadXML(QString::fromLatin1(text)));
    document.save(Machine::current().mapPath(windowsPath));
}

// A missing or unreadable file reads as empty bytes rather than failing.
QByteArray fileBytes(const fs::path& file)
{
    QFile input(QString::fromStdString(file.string()));
    return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
}

// A machine with a file that the installation replaces (and, when asked, the user's own
// files in the folder the product goes to), then the installation as the wizard records
// it (the product's settings, its folder, the replaced file), then what the product did
// on its own: a file in its folder and its tray program, still running.
class InstalledMachine
{
public:
    // The order matters: what exists before the snapshot is the machine's own, what is written
    // between journal open and commit is the installation's, and what follows the commit is the
    // product's own.
    explicit InstalledMachine(const QString& language = QStringLiteral("english"),
                              bool usersFiles = false)
    {
        // Written before the journal opens, so the later write of <new/> is recorded as a
        // replacement of existing bytes.
        writeXml(Shared, "<old/>");
        // The user's files are made before the snapshot, so they count as the machine's and must
        // survive the uninstall.
        if (usersFiles) {
            fs::create_directories(folder() / "photos");
            for (const char* file : {"thesis.doc", "photos/a.jpg"}) {
                QFile own(QString::fromStdString((folder() / file).string()));
                EXPECT_TRUE(own.open(QIODevice::WriteOnly));
                own.write("the user's own ");
                own.write(file);
            }
        }
        // The state an uninstall should return to, apart from what the product made on its own.
        before = test::MachineSnapshot::of(tm.machine());
        InstallJournal journal(tm.root());
        journal.open(QStringLiteral("SetupZI"));
        RegistryStore& registry = tm.machine().registry();
        EXPECT_EQ(registry.createKeyAndSetValue(HKEY_CURRENT_USER, "Software\\Zorva",
                                                RegValue::string("Path", Folder)),
                  0);
        EXPECT_EQ(registry.setValue(HKEY_CURRENT_USER, "Software\\Zorva",
                                    RegValue::string("language", language)),
                  0);
        // With the user's files the folder already exists, so the journal records no folder
        // creation, and the folder is not the installation's to remove.
        if (!usersFiles)
            makeFolder(Folder.chopped(1));
        writeXml(Folder + QStringLiteral("oi_setup.xml"), "<setup/>");
        writeXml(Shared, "<new/>");
        journal.commit();

        // Made after the commit, so none of this is in the journal.
        fs::create_directories(folder() / "plugins");
        QFile cache(QString::fromStdString((folder() / "plugins" / "cache.dat").string()));
        EXPECT_TRUE(cache.open(QIODevice::WriteOnly));
        // Started from inside the product folder; the tests check whether the uninstaller killed
        // it or left it running.
        tray.emplace(test::linkedProgram(folder(), "Zrv_SysTray.exe"),
                     QStringList{QStringLiteral("300")}, tm.root());
        // The state a declined or refused run must leave unchanged.
        installed = test::MachineSnapshot::of(tm.machine());
    }

    fs::path folder() { return tm.machine().mapPath(Folder); }
    // The machine as before the installation, with what the product made on its own:
    // not the installation's, so not the uninstaller's to take.
    test::MachineSnapshot beforeWithProductsOwn() const
    {
        // Folders are keys with a trailing slash and no content. The product folder stays because
        // it still holds the cache and the tray file, whose content is expected to equal
        // /bin/sleep's bytes.
        test::MachineSnapshot expected = before;
        for (const char* folder : {"/Program Files/zorva/", "/Program Files/zorva/plugins/"})
            expected.files.insert(QString::fromLatin1(folder), {});
        expected.files.insert(QStringLiteral("/Program Files/zorva/plugins/cache.dat"), {});
        expected.files.insert(QStringLiteral("/Program Files/zorva/Zrv_SysTray.exe"),
                              fileBytes("/bin/sleep"));
        return expected;
    }
    // A new object on each call, so it reads the journal file as it is now.
    InstallJournal journal() const { return InstallJournal(tm.root()); }
    QString differencesFrom(const test::MachineSnapshot& snapshot)
    {
        return test::MachineSnapshot::of(tm.machine()).differencesFrom(snapshot);
    }

    test::TestMachine tm;
    test::MachineSnapshot before;
    test::MachineSnapshot installed;
    std::optional<test::ChildProgram> tray;
};

} // namespace

// The question, in the installed language, defaults to No: a No, given or by default
// (as without a display), leaves the machine and the journal as they were.
TEST(Uninstaller, ANoChangesNothing)
{
    // answered false queues no reply, so the box falls back to its default button; the title
    // follows the language, and an unknown language gets the English text.
    const struct
    {
        const char* language;
        bool answered;
        const char* title;
        const char* question;
    } cases[] = {
        {"english", true, "Zorva Inside",
         "Are you sure you want to remove Zorva Inside and all of its components"},
        {"french", true, "QuilMail Inside",
         "Voulez-vous vraiment supprimer QuilMail Inside et tous ses composants"},
        {"swedish", false, "Fjorn Inside", "Är du säker på att du vill ta bort Fjorn Inside"},
        {"german", false, "Zorva Inside",
         "Möchten Sie Zorva Inside und alle zugehörigen Komponenten"},
        {"klingon", true, "Zorva Inside", "Are you sure you want to remove Zorva Inside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        InstalledMachine machine(QString::fromLatin1(c.language));
        const QByteArray journal = fileBytes(machine.journal().file());
        MessageBoxRecorder boxes;
        if (c.answered)
            boxes.queueAnswer(QStringLiteral("Uninstall.confirm"), MsgBox::No);

        EXPECT_EQ(Uninstaller(false).run(), Uninstaller::Declined);
        ASSERT_EQ(boxes.messages().size(), 1);
        const RecordedMessage& asked = boxes.messages().first();
        EXPECT_EQ(asked.id, QStringLiteral("Uninstall.confirm"));
        // DefaultButton2 makes No the default, which is what an unanswered question returns.
        EXPECT_EQ(asked.style, MsgBox::YesNo | MsgBox::Question | MsgBox::DefaultButton2);
        EXPECT_EQ(asked.title, QString::fromUtf8(c.title));
        EXPECT_TRUE(asked.text.startsWith(QString::fromUtf8(c.question)))
            << asked.text.toStdString();
        // A No leaves the machine, the journal file and the tray program exactly as installed.
        EXPECT_EQ(machine.differencesFrom(machine.installed), QString());
        EXPECT_EQ(fileBytes(machine.journal().file()), journal);
        EXPECT_TRUE(machine.tray->leftAlone());
    }
}

// Asked and answered Yes, or silent: the product's programs end and its installations
// are undone; the log tells the outcome.
TEST(Uninstaller, AYesOrSilenceTakesTheProductOff)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "asked");
        InstalledMachine machine;
        MessageBoxRecorder boxes;
        // Queued in both modes; a silent run shows no box at all, so the answer stays unused.
        boxes.queueAnswer(QStringLiteral("Uninstall.confirm"), MsgBox::Yes);

        EXPECT_EQ(Uninstaller(silent).run(), Uninstaller::Uninstalled);
        const QStringList asked{QStringLiteral("Uninstall.confirm"),
                                QStringLiteral("Uninstall.done")};
        EXPECT_EQ(test::messageIds(boxes), silent ? QStringList() : asked);
        if (!silent) {
            EXPECT_EQ(boxes.messages().last().text,
                      QStringLiteral("Zorva Inside was removed from this computer."));
        }
        // The tray program was ended by SIGKILL, not by its own exit.
        EXPECT_EQ(machine.tray->waitForEnd(), SIGKILL);
        EXPECT_EQ(machine.differencesFrom(machine.beforeWithProductsOwn()), QString());
        // Every run in the journal is marked undone, not only the last.
        for (const auto& run : machine.journal().runs())
            EXPECT_EQ(run.state, InstallJournal::State::Uninstalled);
        const QString log =
            QString::fromUtf8(fileBytes(InstallLog::besideJournal(machine.journal())));
        EXPECT_TRUE(log.contains(QStringLiteral("program ended: Zrv_SysTray.exe")))
            << log.toStdString();
        EXPECT_TRUE(
            log.contains(QStringLiteral("== uninstall ended with status 0: everything undone")))
            << log.toStdString();
    }
}

// What cannot be undone is named in the last box and the log; the rest is undone, and a
// folder the product names that holds the system's folders stays.
TEST(Uninstaller, WhatCannotBeUndoneIsListedAndTheStatusIsOne)
{
    // Builds a fault that points the product's Path at another folder after installation, so the
    // uninstaller is handed a folder that holds system folders.
    const auto productPath = [](const char* path) {
        return [path] {
            ASSERT_EQ(Machine::current().registry().setValue(
                          HKEY_CURRENT_USER, "Software\\Zorva",
                          RegValue::string("Path", QString::fromLatin1(path))),
                      0);
        };
    };
    const struct
    {
        const char* name;
        std::function<void()> fault;
        const char* listed;
    } cases[] = {
        {"old bytes lost",
         [] { fs::remove_all(InstallJournal(Machine::current().root()).backupFolder()); },
         "file C:\\WINDOWS\\system32\\shared.xml: replaced (the old bytes of"},
        {"drive root", productPath("C:\\"), "folder C:\\: left as it is (it holds C:\\WINDOWS)"},
        {"system folder", productPath("%windir%\\"), "folder %windir%\\: left as it is (it holds"},
        {"program folder", productPath("C:\\Program Files"),
         "folder C:\\Program Files: left as it is (it holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledMachine machine;
        // Applied after the installation and before the uninstaller runs.
        c.fault();
        MessageBoxRecorder boxes;
        boxes.queueAnswer(QStringLiteral("Uninstall.confirm"), MsgBox::Yes);

        EXPECT_EQ(Uninstaller(false).run(), Uninstaller::Failed);
        ASSERT_EQ(test::messageIds(boxes), (QStringList{QStringLiteral("Uninstall.confirm"),
                                                        QStringLiteral("Uninstall.failed")}));
        const RecordedMessage& failed = boxes.messages().last();
        EXPECT_EQ(failed.style, MsgBox::OkOnly | MsgBox::Critical);
        EXPECT_TRUE(failed.text.startsWith(
            QStringLiteral("Zorva Inside could not be removed completely.")));
        EXPECT_TRUE(failed.text.contains(QString::fromLatin1(c.listed)))
            << failed.text.toStdString();
        // The registry key is gone and system32 still exists: the uninstaller undoes the rest and
        // leaves the named folder in place.
        EXPECT_EQ(machine.tm.machine().registry().openKey(HKEY_CURRENT_USER, "Software\\Zorva"),
                  ERROR_FILE_NOT_FOUND);
        EXPECT_TRUE(fs::is_directory(
            machine.tm.machine().mapPath(QStringLiteral("C:\\WINDOWS\\system32"))));
        const QString log =
            QString::fromUtf8(fileBytes(InstallLog::besideJournal(machine.journal())));
        // The log ends with the same listed item as the box, after status 1.
        EXPECT_TRUE(
            log.contains(QStringLiteral("== uninstall ended with status 1: changes left: ") +
                         QString::fromLatin1(c.listed)))
            << log.toStdString();
    }
}

// A journal that cannot be read is not half applied: nothing is asked, ended or undone.
TEST(Uninstaller, ADamagedJournalChangesNothing)
{
    InstalledMachine machine(QStringLiteral("german"));
    QByteArray journal = fileBytes(machine.journal().file());
    // Changes the third character of the first folder-create entry so the journal no longer reads;
    // the damaged bytes are kept to compare after the run.
    journal[journal.indexOf("folder-create") + 2] = 'X';
    QFile file(QString::fromStdString(machine.journal().file().string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(journal);
    file.close();
    MessageBoxRecorder boxes;

    EXPECT_EQ(Uninstaller(false).run(), Uninstaller::Failed);
    // Only the failure box appears: the journal is read before the question is put.
    ASSERT_EQ(test::messageIds(boxes), QStringList{QStringLiteral("Uninstall.failed")});
    const QString text = boxes.messages().first().text;
    // German text, taken from the installed language.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Zorva Inside kann nicht entfernt werden")));
    EXPECT_TRUE(text.contains(QStringLiteral(" is damaged at line "))) << text.toStdString();
    EXPECT_EQ(machine.differencesFrom(machine.installed), QString());
    EXPECT_EQ(fileBytes(machine.journal().file()), journal);
    EXPECT_TRUE(machine.tray->leftAlone());
}

// The user's files in the folder the product went to stay, and the folder with them.
TEST(Uninstaller, TheUsersFilesStay)
{
    // With the user's files present, the folder is not created by the installation, and a silent
    // run must leave the folder and those files.
    InstalledMachine machine(QStringLiteral("english"), true);
    ASSERT_TRUE(fs::exists(machine.folder() / "oi_setup.xml"));

    EXPECT_EQ(Uninstaller(true).run(), Uninstaller::Uninstalled);
    EXPECT_EQ(machine.differencesFrom(machine.beforeWithProductsOwn()), QString());
}

// Without an installation it can undo (an empty or missing journal, or one whose runs
// all ended otherwise) or while another program changes the installation, it says why,
// ends with status 1 and changes nothing.
TEST(Uninstaller, RefusesWhatItCannotDoWhole)
{
    const struct
    {
        const char* name;
        std::function<void(InstalledMachine&)> prepare;
        const char* id;
        const char* text;
    } cases[] = {
        {"empty journal",
         [](InstalledMachine& machine) { fs::resize_file(machine.journal().file(), 0); },
         "Uninstall.noRecord", "there is no record of its installation"},
        {"no journal", [](InstalledMachine& machine) { fs::remove(machine.journal().file()); },
         "Uninstall.noRecord", "there is no record of its installation"},
        {"uninstalled already",
         [](InstalledMachine& machine) { EXPECT_EQ(machine.journal().uninstall(), QStringList()); },
         "Uninstall.noRecord", "there is no record of its installation"},
        {"setup running", nullptr, "Uninstall.busy", "its setup is running on this computer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledMachine machine;
        std::optional<test::LockHolder> setup;
        // A case without prepare runs the setup lock case: another program holds InstallationLock,
        // and its "held" line confirms it took the lock before the run.
        if (c.prepare) {
            c.prepare(machine);
        } else {
            setup.emplace(machine.tm.root(), QStringList{InstallationLock});
            ASSERT_EQ(setup->line(), QStringLiteral("held"));
        }
        // Taken after preparing, so only the uninstaller's own changes would show.
        const auto prepared = test::MachineSnapshot::of(machine.tm.machine());
        const QByteArray journal = fileBytes(machine.journal().file());
        MessageBoxRecorder boxes;
        // A Yes is queued, yet the only box expected is the refusal, so the refusal comes before
        // any question.
        boxes.queueAnswer(QStringLiteral("Uninstall.confirm"), MsgBox::Yes);

        EXPECT_EQ(Uninstaller(false).run(), Uninstaller::Failed);
        ASSERT_EQ(test::messageIds(boxes), QStringList{QString::fromLatin1(c.id)});
        EXPECT_TRUE(boxes.messages().first().text.contains(QString::fromLatin1(c.text)))
            << boxes.messages().first().text.toStdString();
        EXPECT_EQ(test::MachineSnapshot::of(machine.tm.machine()).differencesFrom(prepared),
                  QString());
        EXPECT_EQ(fileBytes(machine.journal().file()), journal);
        EXPECT_TRUE(machine.tray->leftAlone());
    }
}
