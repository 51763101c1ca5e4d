/*
 * Tests for InstallJournal, which records the registry and file changes made to a test machine
 * while a run is open and later undoes them through rollBack, rollBackTo a mark, recover at the
 * next start, or uninstall of committed runs. Each test seeds a TestMachine with prepareMachine,
 * takes a MachineSnapshot, makes changes with a journal open and checks a later snapshot against
 * the first. The steps never receive the journal: they change the machine through
 * Machine::current() and its registry, and the open journal records them. journalBytes and
 * writeJournal read and overwrite the journal file directly, so tests can inspect what it keeps or
 * damage it.
 */
#include "machine/InstallJournal.h"
#include "machine/MachineFolders.h"
#include "registry/RegistryStore.h"
#include "support/MachineSnapshot.h"
#include "support/QtPrinters.h"
#include "support/TestMachine.h"
#include "xml/XmlDocument.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace zrv;
namespace fs = std::filesystem;

namespace {

RegValue text(const char* name, const char* data)
{
    return RegValue::string(QString::fromLatin1(name), QString::fromLatin1(data));
}

// Parses the XML and saves it at the host path that Machine::current() maps the Windows path to,
// so the file lands inside the test machine's root.
void writeXml(const QString& windowsPath, const char* text)
{
    XmlDocument document;
    // On a parse failure ASSERT_TRUE returns from this void helper, so nothing is saved.
    ASSERT_TRUE(document.loadXML(QString::fromLatin1(text)));
    // With a journal open, this save is a recorded change; it throws when the journal cannot
    // record it.
    document.save(Machine::current().mapPath(windowsPath));
}

// What a machine holds before the installation under test: values, a tree and a file
// that the installation replaces or deletes.
void prepareMachine(Machine& machine)
{
    // Kept gets Replaced as "old" and Deleted as a dword 7, and Tree gets an Inner subkey, so the
    // steps have existing values and a tree to replace or delete.
    RegistryStore& registry = machine.registry();
    ASSERT_EQ(
        registry.createKeyAndSetValue(HKEY_CURRENT_USER, "Software\\Kept", text("Replaced", "old")),
        0);
    ASSERT_EQ(registry.setValue(HKEY_CURRENT_USER, "Software\\Kept", RegValue::dword("Deleted", 7)),
              0);
    ASSERT_EQ(registry.createKeyAndSetValue(HKEY_CURRENT_USER, "Software\\Tree\\Inner",
                                            text("Deep", "x")),
              0);
    // A file that exists before the run, so undoing its replacement needs its old bytes.
    writeXml("C:\\WINDOWS\\system32\\shared.xml", "<old/>");
}

// The installation's changes, one step each, so that a test can stop after any of them.
std::vector<std::function<void()>> installationSteps()
{
    // std::ref lets the by-value lambdas below reach the registry of whichever machine is current
    // when a step runs, not when the list is built.
    const auto registry = [] { return std::ref(Machine::current().registry()); };
    // Ten steps; step three replaces a file from prepareMachine and the last one rewrites the
    // a.xml written by step two.
    return {
        [] { makeFolder("C:\\Program Files\\Product"); },
        [] { writeXml("C:\\Program Files\\Product\\a.xml", "<a/>"); },
        [] { writeXml("C:\\WINDOWS\\system32\\shared.xml", "<new/>"); },
        [] {
            // The folder and the file in it are one step, so no cut point falls between them.
            makeFolder("C:\\Program Files\\Product\\Deep");
            writeXml("C:\\Program Files\\Product\\Deep\\b.xml", "<b/>");
        },
        [=] {
            ASSERT_EQ(registry().get().createKeyAndSetValue(
                          HKEY_LOCAL_MACHINE, "Software\\Product\\Sub", text("Path", "C:\\x")),
                      0);
        },
        [=] {
            ASSERT_EQ(registry().get().setValue(HKEY_CURRENT_USER, "Software\\Kept",
                                                text("Replaced", "new")),
                      0);
        },
        [=] {
            ASSERT_EQ(registry().get().deleteValue(HKEY_CURRENT_USER, "Software\\Kept", "deleted"),
                      0);
        },
        [=] { ASSERT_EQ(registry().get().deleteTree(HKEY_CURRENT_USER, "Software\\Tree"), 0); },
        [=] {
            ASSERT_EQ(registry().get().createKey(HKEY_CLASSES_ROOT, "Product.Object\\CLSID"), 0);
        },
        [] { writeXml("C:\\Program Files\\Product\\a.xml", "<a2/>"); },
    };
}

QByteArray journalBytes(const InstallJournal& journal)
{
    QFile file(QString::fromStdString(journal.file().string()));
    // An empty array when the file cannot be opened, such as before any journal has been written.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeJournal(const InstallJournal& journal, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(journal.file().string()));
    // Truncate so the given bytes become the whole journal, not a prefix of the old one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(InstallJournal, RollbackLeavesTheMachineAsBeforeTheRun)
{
    test::TestMachine tm;
    prepareMachine(tm.machine());
    const auto before = test::MachineSnapshot::of(tm.machine());

    InstallJournal journal(tm.root());
    QStringList log;
    journal.setLog([&log](const QString& line) { log << line; });
    journal.open(QStringLiteral("test"));
    for (const auto& step : installationSteps())
        step();
    // Proves the steps changed something, so the equality after rollBack is not met trivially.
    EXPECT_FALSE(test::MachineSnapshot::of(tm.machine()).differencesFrom(before).isEmpty());
    // An empty returned list is expected: every change could be undone.
    EXPECT_EQ(journal.rollBack(), QStringList());

    EXPECT_EQ(test::MachineSnapshot::of(tm.machine()).differencesFrom(before), QString());
    ASSERT_EQ(journal.runs().size(), 1);
    EXPECT_EQ(journal.runs().first().state, InstallJournal::State::RolledBack);
    // The log line for a replaced value gives its kind and data before and after the arrow.
    EXPECT_TRUE(
        log.join(u'\n').contains(QLatin1String("value HKEY_CURRENT_USER\\Software\\Kept\\Replaced: "
                                               "REG_SZ \"old\" -> REG_SZ \"new\"")))
        << log.join(u'\n').toStdString();
    // Nothing is recorded once the run has ended.
    const QByteArray ended = journalBytes(journal);
    // After rollBack the run has ended: this write goes through but the journal bytes stay as they
    // were.
    writeXml("C:\\after.xml", "<after/>");
    EXPECT_EQ(journalBytes(journal), ended);
    EXPECT_TRUE(fs::exists(tm.machine().mapPath("C:\\after.xml")));
}

// Undoing a key's creation takes its tree: what the run writes below a key it created
// needs no record of its own, until a mark asks for changes that can be undone alone.
TEST(InstallJournal, WhatIsWrittenBelowACreatedKeyGoesWithIt)
{
    test::TestMachine tm;
    prepareMachine(tm.machine());
    const auto before = test::MachineSnapshot::of(tm.machine());
    RegistryStore& registry = tm.machine().registry();
    InstallJournal journal(tm.root());
    journal.open(QStringLiteral("test"));

    // Software\Product does not exist before, so creating Sub creates it within this run.
    ASSERT_EQ(registry.createKeyAndSetValue(HKEY_LOCAL_MACHINE, "Software\\Product\\Sub",
                                            text("Path", "C:\\x")),
              0);
    // The next two changes land under the key just created, so undoing that creation takes them
    // too and they get no record; PRODUCT is expected to match Product despite the case.
    ASSERT_EQ(registry.setValue(HKEY_LOCAL_MACHINE, "Software\\PRODUCT", text("Name", "p")), 0);
    ASSERT_EQ(registry.createKey(HKEY_LOCAL_MACHINE, "Software\\Product\\Other"), 0);
    ASSERT_EQ(registry.setValue(HKEY_CURRENT_USER, "Software\\Kept", text("Replaced", "new")), 0);
    const QList<InstallJournal::Run> runs = journal.runs();
    ASSERT_EQ(runs.size(), 1);
    QStringList recorded;
    for (const InstallOperation& operation : runs.first().operations)
        recorded << operation.describe();
    // Two records are expected: the key creation with what is below it, and the replacement of
    // Kept\Replaced.
    EXPECT_EQ(recorded.size(), 2) << recorded.join(u'\n').toStdString();

    // After the mark, changes below the created key are recorded one by one, so rollBackTo can
    // undo them without removing the key.
    const int mark = journal.mark();
    ASSERT_EQ(registry.setValue(HKEY_LOCAL_MACHINE, "Software\\Product\\Sub", text("Late", "l")),
              0);
    ASSERT_EQ(
        registry.setValue(HKEY_LOCAL_MACHINE, "Software\\Product\\Sub", text("Path", "C:\\y")), 0);
    EXPECT_EQ(journal.rollBackTo(mark), QStringList());
    RegValue value;
    // Late was added after the mark, so it is gone; Path goes back to its value from before the
    // mark.
    EXPECT_NE(registry.queryValue(HKEY_LOCAL_MACHINE, "Software\\Product\\Sub", "Late", value), 0);
    ASSERT_EQ(registry.queryValue(HKEY_LOCAL_MACHINE, "Software\\Product\\Sub", "Path", value), 0);
    EXPECT_EQ(value.text(), QStringLiteral("C:\\x"));

    // The full rollBack still removes the created key and restores Replaced, matching the first
    // snapshot.
    EXPECT_EQ(journal.rollBack(), QStringList());
    EXPECT_EQ(test::MachineSnapshot::of(tm.machine()).differencesFrom(before), QString());
}

// A process killed after any change: the next start undoes what the journal holds.
TEST(InstallJournal, AnyRunCutShortIsRolledBackByTheNextStart)
{
    const std::size_t steps = installationSteps().size();
    // cut runs from 0 to the step count inclusive, covering a run with no change and one with
    // every change.
    for (std::size_t cut = 0; cut <= steps; ++cut) {
        SCOPED_TRACE(cut);
        test::TestMachine tm;
        prepareMachine(tm.machine());
        const auto before = test::MachineSnapshot::of(tm.machine());
        {
            InstallJournal killed(tm.root());
            killed.open(QStringLiteral("killed"));
            const auto all = installationSteps();
            for (std::size_t i = 0; i < cut; ++i)
                all[i]();
        }
        InstallJournal next(tm.root());
        // For odd cuts, a partial record with no line end is appended; recover must still undo the
        // run rather than refuse the journal.
        if (cut % 2) // a record whose write never ended
            writeJournal(next, journalBytes(next) + "{\"run\":1,\"op\":{\"kind\":\"file-wr");
        // One run is rolled back when any change was made; with cut 0 there is nothing to undo.
        EXPECT_EQ(next.recover(), cut ? 1 : 0);
        EXPECT_EQ(test::MachineSnapshot::of(tm.machine()).differencesFrom(before), QString());
        // A second recover finds no run left to undo.
        EXPECT_EQ(next.recover(), 0);
    }
}

TEST(InstallJournal, UninstallTakesOffEveryCommittedRunLatestFirst)
{
    test::TestMachine tm;
    prepareMachine(tm.machine());
    const auto before = test::MachineSnapshot::of(tm.machine());
    {
        InstallJournal first(tm.root());
        first.open(QStringLiteral("install"));
        for (const auto& step : installationSteps())
            step();
        // Committed runs stay in the journal for a later uninstall.
        first.commit();
    }
    {
        // The second over the first: what the first wrote is replaced, and more is added.
        InstallJournal second(tm.root());
        second.open(QStringLiteral("install again"));
        writeXml("C:\\Program Files\\Product\\a.xml", "<second/>");
        writeXml("C:\\Program Files\\Product\\Deep\\c.xml", "<c/>");
        RegistryStore& registry = tm.machine().registry();
        ASSERT_EQ(
            registry.setValue(HKEY_CURRENT_USER, "Software\\Kept", text("Replaced", "second")), 0);
        // Deletes the tree the first run created, so undoing the second run must bring it back
        // before the first run's undo removes it.
        ASSERT_EQ(registry.deleteTree(HKEY_LOCAL_MACHINE, "Software\\Product\\Sub"), 0);
        ASSERT_EQ(
            registry.createKeyAndSetValue(HKEY_CURRENT_USER, "Software\\Second", text("A", "b")),
            0);
        second.commit();
    }
    // A rolled-back run must be skipped by the uninstall, since its changes are already undone.
    InstallJournal rolledBack(tm.root());
    rolledBack.open(QStringLiteral("failed"));
    writeXml("C:\\Program Files\\Product\\a.xml", "<failed/>");
    rolledBack.rollBack();

    InstallJournal uninstaller(tm.root());
    // Committed runs are undone latest first, so each run's undo finds the machine as that run
    // left it.
    EXPECT_EQ(uninstaller.uninstall(), QStringList());
    EXPECT_EQ(test::MachineSnapshot::of(tm.machine()).differencesFrom(before), QString());
    for (const auto& run : uninstaller.runs())
        EXPECT_NE(run.state, InstallJournal::State::Committed);
    // After the uninstall no backed-up file data remains.
    EXPECT_TRUE(fs::is_empty(uninstaller.backupFolder()));
}

TEST(InstallJournal, ADamagedJournalIsRefusedAndNothingIsUndone)
{
    test::TestMachine tm;
    prepareMachine(tm.machine());
    {
        InstallJournal killed(tm.root());
        killed.open(QStringLiteral("killed"));
        for (const auto& step : installationSteps())
            step();
    }
    const auto installed = test::MachineSnapshot::of(tm.machine());
    InstallJournal next(tm.root());
    QByteArray bytes = journalBytes(next);
    // Overwrites the character two past the start of the first "file-write", so that record no
    // longer reads as a valid operation.
    bytes[bytes.indexOf("file-write") + 2] = 'X';
    writeJournal(next, bytes);
    try {
        // recover must throw InstallJournalError before undoing anything, leaving the machine as
        // installed.
        next.recover();
        FAIL() << "a damaged journal was applied";
    } catch (const InstallJournalError& e) {
        EXPECT_NE(std::string(e.what()).find("is damaged at line"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::MachineSnapshot::of(tm.machine()).differencesFrom(installed), QString());
}

TEST(InstallJournal, AChangeThatCannotBeRecordedIsNotMade)
{
    test::TestMachine tm;
    InstallJournal journal(tm.root());
    journal.open(QStringLiteral("test"));
    // The journal's place is taken by a folder: no record can be written.
    fs::create_directories(journal.file());
    // The registry refuses the change with ERROR_WRITE_FAULT instead of making it unrecorded, and
    // the key is not created.
    EXPECT_EQ(tm.machine().registry().createKeyAndSetValue(HKEY_CURRENT_USER, "Software\\Product",
                                                           text("A", "b")),
              ERROR_WRITE_FAULT);
    EXPECT_NE(tm.machine().registry().openKey(HKEY_CURRENT_USER, "Software\\Product"),
              ERROR_SUCCESS);
    // The file save throws in the same case and no file appears.
    EXPECT_THROW(writeXml("C:\\new.xml", "<new/>"), std::exception);
    EXPECT_FALSE(fs::exists(tm.machine().mapPath("C:\\new.xml")));
}

// Once runs have ended, the journal keeps no old data that no undoing can need: not what
// a rolled-back or uninstalled run replaced, nor what a committed run replaced of an
// earlier committed run's (undoing that one sets it back anyway). What the machine held
// before the first run stays until the uninstall has used it.
TEST(InstallJournal, OldDataNoUndoingNeedsLeavesTheJournal)
{
    test::TestMachine tm;
    prepareMachine(tm.machine());
    const auto before = test::MachineSnapshot::of(tm.machine());
    RegistryStore& registry = tm.machine().registry();
    // Each install replaces PassUser, Replaced and shared.xml, so every run holds the previous
    // run's data as its old values.
    const auto install = [&](InstallJournal& journal, const char* secret, const char* file) {
        journal.open(QStringLiteral("install"));
        EXPECT_EQ(registry.setValue(HKEY_CURRENT_USER, "Software\\Kept", text("PassUser", secret)),
                  0);
        EXPECT_EQ(registry.setValue(HKEY_CURRENT_USER, "Software\\Kept", text("Replaced", secret)),
                  0);
        writeXml("C:\\WINDOWS\\system32\\shared.xml", file);
    };
    const auto holds = [&](const char* secret) {
        // The journal may keep value data in base64 or as raw text, so both forms are searched.
        const QByteArray data = text("PassUser", secret).data;
        // A fresh InstallJournal on the root reads the same journal file without opening a run.
        const QByteArray bytes = journalBytes(InstallJournal(tm.root()));
        return bytes.contains(data.toBase64()) || bytes.contains(secret);
    };
    const auto backups = [&] {
        // Counts the entries in the backup folder, where replaced file contents are kept.
        return std::distance(fs::directory_iterator(InstallJournal(tm.root()).backupFolder()),
                             fs::directory_iterator());
    };

    {
        InstallJournal first(tm.root());
        install(first, "first-secret", "<first/>");
        first.commit();
    }
    EXPECT_EQ(backups(), 1); // the machine's own shared.xml
    {
        InstallJournal second(tm.root());
        install(second, "second-secret", "<second/>");
        // While the second run is open, the first run's value is still needed to undo it.
        ASSERT_TRUE(holds("first-secret"));
        second.commit();
    }
    // Once the second run commits, first-secret is dropped: undoing the first run restores the
    // machine's own value anyway.
    EXPECT_FALSE(holds("first-secret"));
    // The second run's replacement of shared.xml adds no backup, for the same reason.
    EXPECT_EQ(backups(), 1);
    {
        InstallJournal failed(tm.root());
        install(failed, "failed-secret", "<failed/>");
        ASSERT_TRUE(holds("second-secret"));
        EXPECT_EQ(failed.rollBack(), QStringList());
    }
    // Rolling back the failed run drops second-secret, which was only needed to undo it.
    EXPECT_FALSE(holds("second-secret"));
    EXPECT_EQ(backups(), 1);

    InstallJournal uninstaller(tm.root());
    EXPECT_EQ(uninstaller.uninstall(), QStringList());
    EXPECT_EQ(test::MachineSnapshot::of(tm.machine()).differencesFrom(before), QString());
    // The uninstall has used the machine's original shared.xml, so the folder is empty.
    EXPECT_EQ(backups(), 0);
    const QList<InstallJournal::Run> runs = uninstaller.runs();
    ASSERT_EQ(runs.size(), 3);
    for (const InstallJournal::Run& run : runs)
        EXPECT_TRUE(run.operations.isEmpty()) << run.id;
    // The machine's own "old" value has also left the journal once every run is undone.
    EXPECT_FALSE(journalBytes(uninstaller).contains("\"old\""));
}

// The changes an uninstall keeps for last are undone after every other of their run,
// folders after what they held.
TEST(InstallJournal, WhatAnUninstallKeepsForLastGoesLast)
{
    test::TestMachine tm;
    const auto before = test::MachineSnapshot::of(tm.machine());
    {
        InstallJournal journal(tm.root());
        journal.open(QStringLiteral("install"));
        makeFolder("C:\\Program Files\\Product");
        writeXml("C:\\Program Files\\Product\\last.xml", "<last/>");
        writeXml("C:\\Program Files\\Product\\a.xml", "<a/>");
        ASSERT_EQ(tm.machine().registry().createKeyAndSetValue(HKEY_CURRENT_USER, "Software\\P",
                                                               text("A", "b")),
                  0);
        journal.commit();
    }
    InstallJournal uninstaller(tm.root());
    QStringList undone;
    // Keeps only lines with the "undone: " prefix, dropping its eight characters.
    uninstaller.setLog([&undone](const QString& line) {
        if (line.startsWith(QLatin1String("undone: ")))
            undone << line.mid(8);
    });
    // The ranking gives created folders 2, last.xml 1 and all else 0; higher ranks are undone
    // later within the run.
    EXPECT_EQ(uninstaller.uninstall([](const InstallOperation& operation) {
        return operation.kind == InstallOperation::Kind::FolderCreate ? 2
               : operation.target.endsWith(QLatin1String("last.xml")) ? 1
                                                                      : 0;
    }),
              QStringList());
    // The run made four changes: the folder, two files and the registry key.
    ASSERT_GE(undone.size(), 4);
    // last.xml (rank 1) comes just before the folder (rank 2), which goes last after the files it
    // held.
    EXPECT_EQ(
        undone.mid(undone.size() - 2),
        (QStringList{QStringLiteral("file C:\\Program Files\\Product\\last.xml: absent -> "
                                    "written"),
                     QStringLiteral("folder C:\\Program Files\\Product: absent -> created")}));
    EXPECT_EQ(test::MachineSnapshot::of(tm.machine()).differencesFrom(before), QString());
}

// A run that no start can undo (the old bytes of a file it replaced are gone) is told
// once; later recoveries leave it to the caller, and closing it ends it for good.
TEST(InstallJournal, ARunThatCannotBeUndoneIsToldOnceThenLeftToTheCaller)
{
    test::TestMachine tm;
    prepareMachine(tm.machine());
    {
        InstallJournal killed(tm.root());
        killed.open(QStringLiteral("killed"));
        // Replaces a file that existed before, so undoing this needs its backup.
        writeXml("C:\\WINDOWS\\system32\\shared.xml", "<new/>");
    }
    InstallJournal next(tm.root());
    // Removing the backup folder leaves no old bytes for shared.xml, so that change cannot be
    // undone.
    fs::remove_all(next.backupFolder());

    QStringList told;
    // The run still counts as recovered, and the change that could not be undone is told in told.
    EXPECT_EQ(next.recover(&told), 1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QLatin1String("shared.xml"))) << told.first().toStdString();
    EXPECT_EQ(next.runs().constLast().notUndone, told);
    // The run stays Open, with the untold change kept in notUndone.
    EXPECT_EQ(next.runs().constLast().state, InstallJournal::State::Open);

    QStringList again;
    // A later recover with no callback tells nothing again and counts no run.
    EXPECT_EQ(next.recover(&again), 0);
    EXPECT_EQ(again, QStringList());
    QStringList asked;
    // With a callback, recover passes it the run's notUndone list; returning false ends the run as
    // Abandoned.
    EXPECT_EQ(next.recover(&again,
                           [&asked](const QStringList& notUndone) {
                               asked = notUndone;
                               return false;
                           }),
              0);
    EXPECT_EQ(asked, told);
    EXPECT_EQ(next.runs().constLast().state, InstallJournal::State::Abandoned);
    // An abandoned run is never offered again, whatever the callback would answer.
    EXPECT_EQ(next.recover(&again, [](const QStringList&) { return true; }), 0);
    EXPECT_EQ(again, QStringList());
}
