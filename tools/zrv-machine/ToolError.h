#pragma once

#include <QString>
#include <stdexcept>

namespace zrv::tools {

// A command that cannot be carried out; the tool prints "ERROR: " and the message.
class ToolError : public std::runtime_error
{
public:
    explicit ToolError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace zrv::tools
