#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace zrv {

// A failed call as components report it: (number, source, description).
class ComError : public std::runtime_error
{
public:
    ComError(std::int32_t number, QString source, QString description)
        : std::runtime_error(description.toStdString()), m_number(number),
          m_source(std::move(source)), m_description(std::move(description))
    {
    }

    std::int32_t number() const { return m_number; }
    const QString& source() const { return m_source; }
    const QString& description() const { return m_description; }

private:
    std::int32_t m_number;
    QString m_source;
    QString m_description;
};

// Run-time errors of the automation language that callers rely on.
namespace VbError {
constexpr std::int32_t Overflow = 6;
constexpr std::int32_t DivisionByZero = 11;
constexpr std::int32_t TypeMismatch = 13;
constexpr std::int32_t InvalidProcedureCall = 5;
} // namespace VbError

} // namespace zrv
