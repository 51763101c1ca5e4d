#pragma once

#include "com/ComError.h"
#include "com/ComPtr.h"
#include "com/Variant.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace zrv {

// Late binding for callers, as the automation language calls an object by name.
// Failures throw ComError: the member's own (number, source, description) when it
// raised one; else the language's errors: 91 for no object, 438 "Object doesn't
// support this property or method", 450 for the wrong number of arguments, 13 "Type
// mismatch", 448 for a named argument, 6 "Overflow"; any other status as its number
// with the platform's text.

// The default flags read a member as a function or a property, as an expression does.
constexpr std::uint16_t DISPATCH_CALL = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

DISPID dispatchIdOf(IDispatch* object, const QString& name);
// args in the caller's order; by-reference arguments are written back into args.
QVariant invokeDispatch(IDispatch* object, DISPID member, std::uint16_t flags, QVariantList& args);

QVariant callByName(IDispatch* object, const QString& name, QVariantList& args,
                    std::uint16_t flags = DISPATCH_CALL);
// The same, for arguments the caller does not read back.
QVariant callByName(IDispatch* object, const QString& name, const QVariantList& args = {},
                    std::uint16_t flags = DISPATCH_CALL);
// The default member (dispatch id 0).
QVariant callDefault(IDispatch* object, QVariantList& args, std::uint16_t flags = DISPATCH_CALL);

QVariant getProperty(IDispatch* object, const QString& name, const QVariantList& args = {});
void setProperty(IDispatch* object, const QString& name, const QVariant& value);

} // namespace zrv
