/*
 * Runs createDriveNamespace on a WizardOnMachine and checks what it writes to the registry.
 * collect walks the drive folder's class key recursively into a set of "path" and
 * "path|name|type|data" strings, and that set is compared whole against the expected one. Any
 * extra or missing key or value therefore fails the test. The NameSpace key under My Computer only
 * needs to exist. On a machine with standard rights, neither key may exist.
 */
#include "WizardOnMachine.h"
#include "install/DriveNamespace.h"
#include "machine/Machine.h"
#include "machine/MachineProfile.h"
#include "registry/RegistryStore.h"

#include <gtest/gtest.h>
#include <set>

using namespace zrv;
using namespace zrv::setup;
using zrv::test::WizardOnMachine;

namespace {

const QString ClassKey =
    QStringLiteral("SOFTWARE\\Classes\\CLSID\\{30a7e1b3-e763-4789-a54d-fcc53dcf973a}");
const QString NameSpaceKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MyComputer\\NameSpace\\"
                   "{30a7e1b3-e763-4789-a54d-fcc53dcf973a}");

// Every key below key (itself included) as "path", every value as "path|name|type|data".
void collect(const RegistryStore& registry, const QString& key, const QString& shown,
             std::set<QString>& out)
{
    // The key itself goes in even when it holds no values, so keys with only subkeys, such as
    // Shell, still show up in the set.
    out.insert(shown);
    QList<RegValue> values;
    registry.enumValues(HKEY_LOCAL_MACHINE, key, values);
    for (const RegValue& value : values) {
        // DWORD values are shown as decimal text and everything else by its text. The type number
        // comes next, so "|4|0" is a REG_DWORD of 0 and "|1|" a REG_SZ.
        const QString data =
            value.type == REG_DWORD ? QString::number(value.number()) : value.text();
        // A value with an empty name is the key's default value, which gives entries such as
        // "CLSID||1|My Online Drive".
        out.insert(QStringLiteral("%1|%2|%3|%4").arg(shown, value.name).arg(value.type).arg(data));
    }
    QStringList keys;
    registry.enumKeys(HKEY_LOCAL_MACHINE, key, keys);
    for (const QString& sub : keys)
        collect(registry, key + QLatin1Char('\\') + sub, shown + QLatin1Char('\\') + sub, out);
}

std::set<QString> classTree(Machine& machine)
{
    std::set<QString> tree;
    collect(machine.registry(), ClassKey, QStringLiteral("CLSID"), tree);
    return tree;
}

// A key counts as existing when enumerating it succeeds, even if it has no subkeys.
bool keyExists(Machine& machine, const QString& key)
{
    QStringList keys;
    return machine.registry().enumKeys(HKEY_LOCAL_MACHINE, key, keys) == ERROR_SUCCESS;
}

} // namespace

TEST(DriveNamespace, TheFolderHasEveryKeyAndValueAndItsCommandQuotesTheProgram)
{
    WizardOnMachine wizard;
    createDriveNamespace(wizard.language, wizard.target.installPath);

    // The Command value wraps the program in quotes because the install path "C:\Program
    // Files\zorva\" has a space in it.
    const std::set<QString> expected = {
        QStringLiteral("CLSID"),
        QStringLiteral("CLSID||1|My Online Drive"),
        QStringLiteral("CLSID|InfoTip|1|My Online Drive"),
        QStringLiteral("CLSID\\DefaultIcon"),
        QStringLiteral("CLSID\\DefaultIcon||1|C:\\Program Files\\zorva\\myDrive.ico"),
        QStringLiteral("CLSID\\InProcServer32"),
        QStringLiteral("CLSID\\InProcServer32||1|shell32.dll"),
        QStringLiteral("CLSID\\InProcServer32|ThreadingModel|1|Apartment"),
        QStringLiteral("CLSID\\Shell"),
        QStringLiteral("CLSID\\Shell\\Open My Menu"),
        QStringLiteral("CLSID\\Shell\\Open My Menu\\Command"),
        QStringLiteral(
            "CLSID\\Shell\\Open My Menu\\Command||1|\"C:\\Program Files\\zorva\\Edrive.exe\""),
        QStringLiteral("CLSID\\ShellEx"),
        QStringLiteral("CLSID\\ShellEx\\PropertySheetHandlers"),
        QStringLiteral(
            "CLSID\\ShellEx\\PropertySheetHandlers\\{30a7e1b3-e763-4789-a54d-fcc53dcf973a}"),
        QStringLiteral("CLSID\\ShellFolder"),
        QStringLiteral("CLSID\\ShellFolder|Attributes|4|0"),
    };
    EXPECT_EQ(classTree(wizard.machine()), expected);
    EXPECT_TRUE(keyExists(wizard.machine(), NameSpaceKey));
}

TEST(DriveNamespace, OnAStandardUsersMachineNothingIsWrittenAndNothingReported)
{
    WizardOnMachine wizard;
    // The Rights entry of the machine profile set to "standard" makes the registry writes under
    // HKEY_LOCAL_MACHINE fail.
    wizard.machine().profile().setValue(QString::fromLatin1(MachineProfile::Rights),
                                        QStringLiteral("standard"));
    // The call must return quietly here; the test only checks that both keys are missing
    // afterwards.
    createDriveNamespace(wizard.language, wizard.target.installPath);
    EXPECT_FALSE(keyExists(wizard.machine(), ClassKey));
    EXPECT_FALSE(keyExists(wizard.machine(), NameSpaceKey));
}
