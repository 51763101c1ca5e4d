#pragma once

#include "registry/RegistryStore.h"

#include <QString>
#include <filesystem>

struct sqlite3;

namespace zrv::registry {

// The keys every registry holds; their ids are part of the file's layout.
enum FixedKey : qint64 {
    MachineHive = 1,
    UserHive = 2,
    UsersHive = 3,
    MachineSoftware = 4,
    MachineClasses = 5,
};

// Opens the registry database at file (WAL, busy time-out, synchronous NORMAL) in the
// current layout. The file is identified from its header before SQLite opens it, so
// that nothing is ever written to a file that is not a registry.
sqlite3* openDatabase(const std::filesystem::path& file, RegistryStore::Open mode);
// Closes what openDatabase opened.
void closeDatabase(sqlite3* db);

// Reads every page; throws the damage error when SQLite finds any fault.
void checkIntegrity(sqlite3* db, const std::filesystem::path& file);

// The error for a failed SQLite call on db, naming the file: damage (a corrupt page,
// not a database) says so and what to do; anything else gives SQLite's message.
[[noreturn]] void fail(sqlite3* db, const std::filesystem::path& file, const char* what);

} // namespace zrv::registry
