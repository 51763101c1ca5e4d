#pragma once

#include "com/ComPtr.h"

#include <QMetaType>
#include <QVariant>

namespace zrv {

// The variant convention of component calls, on QVariant:
//   invalid QVariant = Empty, QString = String, int = Long (32 bits), short = Integer,
//   bool = Boolean, double = Double, QByteArray = byte array, QStringList = a
//   collection of strings, DispatchRef = an object reference (Nothing when null).
struct DispatchRef
{
    ComPtr<IDispatch> object;

    friend bool operator==(const DispatchRef& a, const DispatchRef& b)
    {
        return a.object == b.object;
    }
};

// An object reference as a variant; a null object gives Nothing.
QVariant fromDispatch(IDispatch* object);
QVariant fromDispatch(const ComPtr<IDispatch>& object);
// The object a variant refers to; null for Nothing and for values that are no object.
ComPtr<IDispatch> toDispatch(const QVariant& value);
bool isObject(const QVariant& value); // a DispatchRef, Nothing included
bool isNothing(const QVariant& value);
inline bool isEmpty(const QVariant& value)
{
    return !value.isValid();
}

// Converts an argument to the type a member takes, as the automation language does:
// Empty gives the type's default, numbers and their texts convert both ways, whole
// numbers are rounded half to even, Booleans read "True"/"False" and numbers; an
// object reaches a QObject* parameter when it wraps one. Returns S_OK,
// DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW.
HRESULT coerceVariant(const QVariant& value, QMetaType target, QVariant& out);

} // namespace zrv

Q_DECLARE_METATYPE(zrv::DispatchRef)
