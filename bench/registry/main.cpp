// Times setKeyValue + readKeyValue round trips on a fresh machine against plain SQLite
// inserts and selects with the same durability settings (WAL, synchronous NORMAL, one
// transaction per write), and prints the ratio on the last line.

#include "Registry.h"
#include "machine/Machine.h"
#include "registry/RegistryStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace {

constexpr int kRounds = 10000;

double registryMicroseconds(const std::filesystem::path& root)
{
    zrv::Machine::create(root); // machine creation is not what is timed
    zrv::Machine::setCurrentRoot(root);
    zrv::Machine::current().registry();
    const QString key = QStringLiteral("Software\\Zorva\\Bench");
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRounds; ++i) {
        QString name = QStringLiteral("value%1").arg(i);
        zrv::setKeyValue(zrv::HKEY_CURRENT_USER, key, name, i);
        std::uint32_t root = zrv::HKEY_CURRENT_USER;
        if (zrv::readKeyValue(root, key, name) != QVariant(i))
            throw std::runtime_error("the registry read back something else");
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1000.0 / kRounds;
}

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

double sqliteMicroseconds(const std::filesystem::path& file)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(file.c_str(), &db), db);
    sqlite3_busy_timeout(db, 10000);
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                       "CREATE TABLE bench(name TEXT PRIMARY KEY, value INTEGER)",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
    check(
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO bench VALUES(?1, ?2)", -1, &insert, nullptr),
        db);
    check(sqlite3_prepare_v2(db, "SELECT value FROM bench WHERE name = ?1", -1, &select, nullptr),
          db);

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRounds; ++i) {
        const std::string name = "value" + std::to_string(i);
        sqlite3_bind_text(insert, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, i);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
        sqlite3_bind_text(select, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
        check(sqlite3_step(select), db);
        if (sqlite3_column_int(select, 0) != i)
            throw std::runtime_error("SQLite read back something else");
        sqlite3_reset(select);
    }
    const double result = static_cast<double>(timer.nsecsElapsed()) / 1000.0 / kRounds;
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    sqlite3_close(db);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    try {
        const std::filesystem::path folder = dir.path().toStdString();
        const double registry = registryMicroseconds(folder / "machine");
        const double plain = sqliteMicroseconds(folder / "plain.db");
        std::printf("%d round trips\n", kRounds);
        std::printf("registry helpers: %.2f us per setKeyValue + readKeyValue\n", registry);
        std::printf("plain SQLite:     %.2f us per insert + select\n", plain);
        std::printf("ratio: %.2f\n", registry / plain);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench-registry: %s\n", error.what());
        return 1;
    }
    return 0;
}
