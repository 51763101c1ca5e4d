// Times setKeyValue + readKeyValue round trips on a fresh machine against plain SQLite
// inserts and selects with the same durability settings (WAL, synchronous NORMAL, one
// transaction per write), in alternating blocks, and prints the ratio on the last line.

#include "Registry.h"
#include "machine/Machine.h"
#include "registry/RegistryStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// This is the number of alternating block pairs, and so the number of samples behind each median.
constexpr int kBlocks = 1000;
// At 10 round trips per block, each side makes 10,000, indexed 0 to 9,999, so every value name is
// written only once.
constexpr int kBlockRounds = 10;

void registryRoundTrip(int i)
{
    // The key is built once because it is static, so building it stays out of the timed calls.
    static const QString key = QStringLiteral("Software\\Zorva\\Bench");
    QString name = QStringLiteral("value%1").arg(i);
    zrv::setKeyValue(zrv::HKEY_CURRENT_USER, key, name, i);
    std::uint32_t root = zrv::HKEY_CURRENT_USER;
    // A value read back that differs from what was written stops the bench through the exception
    // handler in main.
    if (zrv::readKeyValue(root, key, name) != QVariant(i))
        throw std::runtime_error("the registry read back something else");
}

// sqlite3_step reports success as SQLITE_ROW or SQLITE_DONE, so both count as success here
// alongside SQLITE_OK.
void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

class PlainDatabase
{
public:
    // Every step throws on failure. CREATE TABLE needs a file that does not yet have the table.
    explicit PlainDatabase(const std::filesystem::path& file)
    {
        check(sqlite3_open(file.c_str(), &m_db), m_db);
        sqlite3_busy_timeout(m_db, 10000);
        check(sqlite3_exec(m_db,
                           "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                           "CREATE TABLE bench(name TEXT PRIMARY KEY, value INTEGER)",
                           nullptr, nullptr, nullptr),
              m_db);
        // INSERT OR REPLACE lets a repeated name overwrite its row instead of failing.
        check(sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO bench VALUES(?1, ?2)", -1, &m_insert,
                                 nullptr),
              m_db);
        check(sqlite3_prepare_v2(m_db, "SELECT value FROM bench WHERE name = ?1", -1, &m_select,
                                 nullptr),
              m_db);
    }
    ~PlainDatabase()
    {
        sqlite3_finalize(m_insert);
        sqlite3_finalize(m_select);
        sqlite3_close(m_db);
    }
    PlainDatabase(const PlainDatabase&) = delete;
    PlainDatabase& operator=(const PlainDatabase&) = delete;

    void roundTrip(int i)
    {
        const std::string name = "value" + std::to_string(i);
        // With SQLITE_STATIC, SQLite does not copy the text, so name must stay alive while both
        // statements step. It does, until the end of this call.
        sqlite3_bind_text(m_insert, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_int(m_insert, 2, i);
        // There is no explicit transaction, so each insert commits on its own, matching one
        // transaction per registry write.
        check(sqlite3_step(m_insert), m_db);
        // Resetting lets the prepared statement run again on the next call. Its parameters are
        // rebound before then.
        sqlite3_reset(m_insert);
        sqlite3_bind_text(m_select, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
        check(sqlite3_step(m_select), m_db);
        if (sqlite3_column_int(m_select, 0) != i)
            throw std::runtime_error("SQLite read back something else");
        sqlite3_reset(m_select);
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_select = nullptr;
};

// Microseconds per round trip of one block.
double blockMicroseconds(int block, const std::function<void(int)>& roundTrip)
{
    QElapsedTimer timer;
    timer.start();
    // Block b covers indices b*10 to b*10+9, for example 30 to 39 for block 3. Both sides get the
    // same indices.
    for (int i = block * kBlockRounds; i < (block + 1) * kBlockRounds; ++i)
        roundTrip(i);
    // Nanoseconds are divided by 1000 and then by 10, giving microseconds per round trip.
    return static_cast<double>(timer.nsecsElapsed()) / 1000.0 / kBlockRounds;
}

double median(std::vector<double> values)
{
    // With 1,000 blocks this returns the element at index 500.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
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
        zrv::Machine::create(folder / "machine"); // machine creation is not what is timed
        zrv::Machine::setCurrentRoot(folder / "machine");
        // Called once before the loop, so whatever it sets up falls outside the timed blocks.
        zrv::Machine::current().registry();
        // The file is new in the temporary folder, so the constructor's CREATE TABLE can succeed.
        PlainDatabase plain(folder / "plain.db");
        // The blocks take turns, so that both sides meet the same load of a shared
        // machine; the median block of each leaves out those another process interrupted.
        std::vector<double> registryBlocks;
        std::vector<double> plainBlocks;
        for (int block = 0; block < kBlocks; ++block) {
            registryBlocks.push_back(blockMicroseconds(block, registryRoundTrip));
            plainBlocks.push_back(
                blockMicroseconds(block, [&plain](int i) { plain.roundTrip(i); }));
        }
        const double registry = median(registryBlocks);
        const double sqlite = median(plainBlocks);
        std::printf("%d round trips, median of %d blocks\n", kBlocks * kBlockRounds, kBlocks);
        std::printf("registry helpers: %.2f us per setKeyValue + readKeyValue\n", registry);
        std::printf("plain SQLite:     %.2f us per insert + select\n", sqlite);
        // Above 1 means the registry helpers are slower than plain SQLite.
        std::printf("ratio: %.2f\n", registry / sqlite);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench-registry: %s\n", error.what());
        return 1;
    }
    return 0;
}
