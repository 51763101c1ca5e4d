#pragma once

#include "registry/RegistryStore.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace zrv::tools {

// Value types and data as the reg command spells them.
namespace RegDataText {

QString typeName(std::uint32_t type); // "REG_SZ"; "0x.." for a type without a name
std::optional<std::uint32_t> typeOf(const QString& name); // the types reg add writes

// The data column of reg query: text, 0x... numbers, upper-case hex for bytes, the
// strings of a REG_MULTI_SZ joined with "\0".
QString queryData(const RegValue& value);

// The bytes reg add writes for /d data of that type; throws ToolError on bad data.
RegValue parse(const QString& name, std::uint32_t type, const QString& data,
               const QString& separator);

} // namespace RegDataText

} // namespace zrv::tools
