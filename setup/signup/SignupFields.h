#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace zrv::setup {

// The hidden fields a sign-up page carries, as read from its document, converted as
// the wizard takes them. A field that is missing, or whose value does not convert,
// gives nothing, and the reader keeps what it had.
class SignupFields
{
public:
    static constexpr const char* SubmitCode = "submitCode";
    static constexpr const char* TotalSteps = "totalSteps";
    static constexpr const char* Scrollbar = "scrollbar";
    static constexpr const char* CurrentStep = "currentStep";
    static constexpr const char* ButtonBack = "ButtonBack";
    static constexpr const char* ButtonNext = "ButtonNext";

    // In the order they are read.
    static QStringList names();

    explicit SignupFields(QMap<QString, QString> values) : m_values(std::move(values)) {}

    std::optional<QString> text(const char* name) const;
    // A decimal number with "." as the decimal point, whatever the locale.
    std::optional<float> number(const char* name) const;
    // "true"/"false" in any letter case, or a number (0 false, any other true).
    std::optional<bool> flag(const char* name) const;

private:
    QMap<QString, QString> m_values;
};

// The new address in a sign-up page's visible text: the first word after the first
// one that holds "@", up to its line break, without a "To" glued to its end; empty
// unless that reads as an address.
QString addressInPageText(const QString& text);

// A step number in its shortest decimal form with a point, whatever the locale
// ("3", "3.1").
QString stepText(float step);

} // namespace zrv::setup
