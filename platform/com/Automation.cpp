/*
 * Implements late-bound calls on IDispatch objects: a name becomes a dispatch id through
 * GetIDsOfNames, then Invoke runs the member with the arguments reversed into the platform's
 * order. Every failed call goes through throwCallError, which turns the status into a ComError as
 * the automation language raises it. A null object fails first with error 91.
 */
#include "com/Automation.h"

#include "com/ErrorInfo.h"

#include <algorithm>

namespace zrv {

namespace {

// One row maps a status from GetIDsOfNames or Invoke to the language's error number and text; two
// statuses may share a number.
struct LanguageError
{
    HRESULT status;
    std::int32_t number;
    const char* description;
};

// How the automation language reports a failed late-bound call.
constexpr LanguageError languageErrors[] = {
    {DISP_E_UNKNOWNNAME, 438, "Object doesn't support this property or method"},
    {DISP_E_MEMBERNOTFOUND, 438, "Object doesn't support this property or method"},
    {DISP_E_BADPARAMCOUNT, 450, "Wrong number of arguments or invalid property assignment"},
    {DISP_E_TYPEMISMATCH, 13, "Type mismatch"},
    {DISP_E_PARAMNOTFOUND, 448, "Named argument not found"},
    {DISP_E_NONAMEDARGS, 446, "Object doesn't support named arguments"},
    {DISP_E_OVERFLOW, 6, "Overflow"},
};

[[noreturn]] void throwCallError(HRESULT hr, const EXCEPINFO& exception)
{
    // A member that raised its own error keeps its source and description; its number is passed to
    // hresultFromErrorNumber and the result to errorNumberFromHresult before it is thrown.
    if (hr == DISP_E_EXCEPTION)
        throw ComError(errorNumberFromHresult(hresultFromErrorNumber(exception.number)),
                       exception.source, exception.description);
    for (const LanguageError& error : languageErrors)
        if (error.status == hr)
            throw ComError(error.number, QString(), QString::fromLatin1(error.description));
    throw errorFromHresult(hr);
}

void requireObject(IDispatch* object)
{
    if (!object)
        throw ComError(91, QString(),
                       QStringLiteral("Object variable or With block variable not set"));
}

} // namespace

DISPID dispatchIdOf(IDispatch* object, const QString& name)
{
    requireObject(object);
    DISPID id = DISPID_UNKNOWN;
    clearErrorInfo();
    if (const HRESULT hr = object->GetIDsOfNames(IDispatch::IID, &name, 1, 0, &id); FAILED(hr))
        throwCallError(hr, {});
    return id;
}

QVariant invokeDispatch(IDispatch* object, DISPID member, std::uint16_t flags, QVariantList& args)
{
    requireObject(object);
    // The platform passes the last argument first.
    QVariantList reversed(args.rbegin(), args.rend());
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = reversed.data();
    params.cArgs = static_cast<std::uint32_t>(reversed.size());
    // For a put the new value is the last argument, so after the reversal it sits in rgvarg[0],
    // named DISPID_PROPERTYPUT; args (index, value) become rgvarg (value, index).
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    QVariant result;
    EXCEPINFO exception;
    std::uint32_t argErr = 0;
    clearErrorInfo();
    const HRESULT hr =
        object->Invoke(member, IDispatch::IID, 0, flags, &params, &result, &exception, &argErr);
    if (FAILED(hr))
        throwCallError(hr, exception);
    // Reached only after success: reversing again puts each slot back at the caller's position, so
    // whatever the callee wrote into rgvarg[0] lands in the last element of args.
    std::copy(reversed.rbegin(), reversed.rend(), args.begin());
    return result;
}

QVariant callByName(IDispatch* object, const QString& name, QVariantList& args, std::uint16_t flags)
{
    return invokeDispatch(object, dispatchIdOf(object, name), flags, args);
}

QVariant callByName(IDispatch* object, const QString& name, const QVariantList& args,
                    std::uint16_t flags)
{
    // The copy lets a constant list be passed; anything the callee writes back is dropped.
    QVariantList copy = args;
    return callByName(object, name, copy, flags);
}

QVariant callDefault(IDispatch* object, QVariantList& args, std::uint16_t flags)
{
    return invokeDispatch(object, DISPID_VALUE, flags, args);
}

QVariant getProperty(IDispatch* object, const QString& name, const QVariantList& args)
{
    return callByName(object, name, args, DISPATCH_PROPERTYGET);
}

void setProperty(IDispatch* object, const QString& name, const QVariant& value)
{
    callByName(object, name, QVariantList{value}, DISPATCH_PROPERTYPUT);
}

} // namespace zrv
