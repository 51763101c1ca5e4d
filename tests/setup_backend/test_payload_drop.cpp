/*
 * Tests how install payloads are placed and registered: each catalogue row is written from the
 * program's resources or from a built library, and its registration runs in another process whose
 * identifier is returned to be waited on. Each test builds a fresh TestMachine, whose mapPath
 * turns a machine path into a host file the test reads and writes. Placement rules decide whether
 * an earlier file stays, while registration follows the row's own flag whatever the placement did.
 * Files and the class registry are checked only after every registration has ended.
 */
#include "PayloadFiles.h"
#include "com/ComRuntime.h"
#include "install/ComponentRegistration.h"
#include "install/PayloadCatalogue.h"
#include "install/PayloadPlacement.h"
#include "install/ProgramResources.h"
#include "install/SystemFolders.h"
#include "registry/RegistryStore.h"
#include "support/ProgramRun.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>
#include <optional>

using namespace zrv;
using namespace zrv::setup;
using namespace zrv::test;
namespace fs = std::filesystem;

namespace {

// Registration runs in its own process; a minute is far beyond what it needs.
constexpr int RegistrationTimeout = 60000;

// Keys whose default value names the library serving each class; registeredServer reads them.
const QString LanguageEngineServer =
    QStringLiteral("CLSID\\{FC454515-563B-4720-8078-450BD984411C}\\InprocServer32");
// The test component of the component model's own tests.
const QString CalculatorServer =
    QStringLiteral("CLSID\\{8B05FEA8-FFBF-4525-9B96-C7D2B33F2E52}\\InprocServer32");

// The bytes a row is expected to place, read from the program's resources of type "Custom".
QByteArray resource(const Payload& row)
{
    return programResource(QString::fromLatin1(row.resource), QStringLiteral("Custom"));
}

// The registered library of a class, empty when the class is not registered.
QString registeredServer(const QString& key)
{
    // Any result but ERROR_SUCCESS gives an empty string, so a missing key and a failed read look
    // the same.
    RegValue value;
    if (Machine::current().registry().queryValue(HKEY_CLASSES_ROOT, key, QString(), value) !=
        ERROR_SUCCESS)
        return {};
    return value.text();
}

QString systemFile(const char* name)
{
    return systemFolder() + u'\\' + QString::fromLatin1(name);
}

} // namespace

TEST(PayloadDrop, EachPlacementRuleTreatsAnEarlierFileAsTheCatalogueSays)
{
    struct Case
    {
        const char* resource;
        std::optional<QByteArray> earlier; // none: no file there before
        bool written;
    };
    // 8 * 1024 * 1024 = 8388608 bytes; rows that replace it show that a longer earlier file is not
    // kept for its size.
    const QByteArray longer(8 * 1024 * 1024, 'e'); // longer than any payload
    const Case cases[] = {
        {"DLL_MSXML3", std::nullopt, true},
        {"DLL_MSXML3", QByteArray("the machine's own parser"), false},
        {"OCX_MSFLXGRD", QByteArray("the machine's own grid"), false},
        {"DLL_LANGUAGE", longer, true},
        {"DLL_LANGUAGE", std::nullopt, true},
        {"DLL_CDO", longer, true},
        {"ICON", QByteArray("an icon of the user's"), false},
    };
    for (const Case& c : cases) {
        const Payload& row = catalogueRow(c.resource);
        SCOPED_TRACE(c.resource);
        SCOPED_TRACE(c.earlier ? "earlier file" : "no earlier file");
        // A fresh machine per row, so no row's file is seen by the next.
        TestMachine tm;
        const QString path = systemFile(row.fileName);
        const fs::path file = tm.machine().mapPath(path);
        if (c.earlier)
            writeHost(file, *c.earlier);

        const qint64 registration = dropPayload(row, path);

        // A written row holds the resource's bytes; a kept row still holds exactly the earlier
        // bytes.
        EXPECT_EQ(readHost(file), c.written ? resource(row) : *c.earlier);
        // Registration does not depend on what the placement did.
        EXPECT_EQ(registration > 0, row.registered);
        EXPECT_TRUE(waitForRegistration({registration}, RegistrationTimeout));
    }
}

TEST(PayloadDrop, TheLanguageComponentsAreDroppedAsBuiltAndTheServiceIsRegistered)
{
    TestMachine tm;
    const QList<qint64> registrations = dropLanguageComponents();
    EXPECT_EQ(registrations.size(), 3);
    ASSERT_TRUE(waitForRegistration(registrations, RegistrationTimeout));

    EXPECT_TRUE(readHost(tm.machine().mapPath(systemFile("zrv_language.dll"))) ==
                built("libzrv_language.so"));
    EXPECT_EQ(readHost(tm.machine().mapPath(systemFile("msxml3.dll"))),
              resource(catalogueRow("DLL_MSXML3")));
    EXPECT_EQ(readHost(tm.machine().mapPath(systemFile("msxml3r.dll"))),
              resource(catalogueRow("DLL_MSXML3R")));
    // The engine's class must name the dropped library in the system folder, and creating the
    // engine by its name must then succeed.
    EXPECT_EQ(registeredServer(LanguageEngineServer)
                  .compare(systemFile("zrv_language.dll"), Qt::CaseInsensitive),
              0);
    EXPECT_TRUE(ComRuntime::createObject(QStringLiteral("zrv_language.LanguageEngine")));
}

TEST(PayloadDrop, AParserLibraryAlreadyThereStaysAndIsRegisteredAgain)
{
    TestMachine tm;
    // A real component library in the parser's place shows the registration.
    const QByteArray machines = built("libzrv_test_component.so");
    ASSERT_FALSE(machines.isEmpty());
    writeHost(tm.machine().mapPath(systemFile("msxml3.dll")), machines);

    ASSERT_TRUE(waitForRegistration(dropLanguageComponents(), RegistrationTimeout));

    // The earlier file stays byte for byte, yet its class names it, so registration ran on the
    // kept file.
    EXPECT_TRUE(readHost(tm.machine().mapPath(systemFile("msxml3.dll"))) == machines);
    EXPECT_EQ(
        registeredServer(CalculatorServer).compare(systemFile("msxml3.dll"), Qt::CaseInsensitive),
        0);
}

TEST(PayloadDrop, TheUpdateEngineIsDroppedAsBuiltIntoTheInstallationFolder)
{
    TestMachine tm;
    const QString installPath = programFilesFolder() + QStringLiteral("\\zorva\\");
    // The installation folder is created and given an earlier file, which the drop must replace.
    fs::create_directories(tm.machine().mapPath(installPath));
    writeHost(tm.machine().mapPath(installPath + QStringLiteral("zrv_update.dll")),
              "an earlier version");

    const qint64 registration =
        dropPayload(catalogueRow("DLL_ZRV_UPDATE"), installPath + QStringLiteral("zrv_update.dll"));
    ASSERT_TRUE(waitForRegistration({registration}, RegistrationTimeout));

    // The update engine comes from the build, not from resources, and replaces the earlier
    // version.
    EXPECT_TRUE(readHost(tm.machine().mapPath(installPath + QStringLiteral("zrv_update.dll"))) ==
                built("libzrv_update.so"));
}

TEST(PayloadDrop, UnregisteringRemovesWhatRegisteringWrote)
{
    TestMachine tm;
    ASSERT_TRUE(waitForRegistration(dropLanguageComponents(), RegistrationTimeout));
    ASSERT_FALSE(registeredServer(LanguageEngineServer).isEmpty());

    // Unregistering also returns an identifier to wait on before the key is checked.
    ASSERT_TRUE(waitForRegistration({unregisterComponent(systemFile("zrv_language.dll"))},
                                    RegistrationTimeout));

    EXPECT_TRUE(registeredServer(LanguageEngineServer).isEmpty());
}

TEST(PayloadDrop, AStandInForARedistributableFailsItsRegistrationCleanly)
{
    TestMachine tm;
    const Payload& parser = catalogueRow("DLL_MSXML3");
    // placePayload only reports whether the file was placed, so the registration tool is run
    // directly to see its exit status.
    ASSERT_TRUE(placePayload(parser, systemFile(parser.fileName)));
    // The tool cannot load it (exit status 3) and, silent, shows nothing.
    const ProgramResult result =
        runBuilt("regsvr32", {QStringLiteral("/s"), systemFile(parser.fileName)});
    EXPECT_EQ(result.exitCode, 3);
}
