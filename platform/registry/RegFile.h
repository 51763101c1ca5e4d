#pragma once

#include "registry/RegistryStore.h"

#include <QByteArray>
#include <filesystem>
#include <stdexcept>

namespace zrv {

// A .reg file that cannot be read, written or applied; the message names the line.
class RegFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The registry's text form ("Windows Registry Editor Version 5.00"), written as the
// registry editor writes it and read in its two versions (REGEDIT4 files are ANSI).
class RegFile
{
public:
    enum class Encoding { Utf16, Utf8 }; // UTF-16LE with a byte order mark, or UTF-8

    // The key and everything below it; throws RegFileError when the key is missing.
    static QByteArray exportKey(RegistryStore& store, const KeyPath& key,
                                Encoding encoding = Encoding::Utf16);
    // The file is replaced whole or left as it was.
    static void exportKey(RegistryStore& store, const KeyPath& key,
                          const std::filesystem::path& file, Encoding encoding = Encoding::Utf16);

    // Applies the whole file in one transaction: a wrong line applies nothing.
    static void importData(RegistryStore& store, const QByteArray& bytes);
    static void importFile(RegistryStore& store, const std::filesystem::path& file);
};

} // namespace zrv
