/*
 * Implements table-driven IDispatch. DispatchTable resolves one name to a dispid and, on Invoke,
 * picks the entry by dispid and call kind, rejects stray named arguments and wrong argument
 * counts, then hands the member to invokeMember. invokeMember wraps the caller's DISPPARAMS in
 * DispatchArguments and maps what the member throws onto statuses. currentExceptionStatus does the
 * same mapping for early-bound calls, leaving thread error information instead of an EXCEPINFO.
 */
#include "com/DispatchImpl.h"

#include "com/ErrorInfo.h"

#include <new>

namespace zrv {

namespace {

void fillException(EXCEPINFO* excepInfo, std::int32_t number, const QString& source,
                   const QString& description)
{
    // excepInfo may be null, in which case the details are dropped and the caller sees only
    // DISP_E_EXCEPTION.
    if (excepInfo)
        *excepInfo = EXCEPINFO{number, source, description};
}

} // namespace

ComPtr<IDispatch> DispatchArguments::object(int index) const
{
    if (!isObject(at(index)))
        throw DispatchFault{DISP_E_TYPEMISMATCH, index};
    return toDispatch(at(index));
}

QVariant DispatchArguments::value(int index, QMetaType type) const
{
    QVariant out;
    const HRESULT hr = coerceVariant(at(index), type, out);
    if (FAILED(hr))
        throw DispatchFault{hr, index};
    return out;
}

// With three arguments, caller index 0 reads rgvarg[2] and index 2 reads rgvarg[0].
QVariant& DispatchArguments::slot(int index) const
{
    // The platform passes the last argument first.
    return m_params.rgvarg[count() - 1 - index];
}

HRESULT DispatchTable::getIDsOfNames(const QString* names, std::uint32_t count, DISPID* ids) const
{
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    // Every slot starts as DISPID_UNKNOWN, so names after the first, which are never resolved,
    // read as unknown.
    for (std::uint32_t i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    for (const Entry& entry : m_entries) {
        // Only the first name picks the member; "count" matches "Count", and the first matching
        // entry in table order wins.
        if (entry.name.compare(names[0], Qt::CaseInsensitive) == 0) {
            ids[0] = entry.dispid;
            // Arguments are not known by name.
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

const DispatchTable::Entry* DispatchTable::find(DISPID member, std::uint16_t flags,
                                                bool& known) const
{
    known = false;
    for (const Entry& entry : m_entries) {
        if (entry.dispid != member)
            continue;
        known = true;
        // Entries with the same dispid are tried in order; the first whose kinds share a bit with
        // the flags wins, so a Method | PropertyGet entry answers either kind of call.
        if (entry.kinds & flags)
            return &entry;
    }
    return nullptr;
}

HRESULT DispatchTable::invoke(void* object, DISPID member, std::uint16_t flags, DISPPARAMS* params,
                              QVariant* result, EXCEPINFO* excepInfo, std::uint32_t* argErr) const
{
    if (!params || (params->cArgs > 0 && !params->rgvarg))
        return E_INVALIDARG;
    bool known = false;
    const Entry* entry = find(member, flags, known);
    if (!entry)
        return DISP_E_MEMBERNOTFOUND;
    if (const HRESULT hr = checkNamedArguments(*params, flags); FAILED(hr))
        return hr;
    if (static_cast<int>(params->cArgs) != entry->argumentCount)
        return DISP_E_BADPARAMCOUNT;
    return invokeMember([&](DispatchArguments& args) { return entry->invoke(object, args); },
                        *params, result, excepInfo, argErr);
}

HRESULT checkNamedArguments(const DISPPARAMS& params, std::uint16_t flags)
{
    if (params.cNamedArgs == 0)
        return S_OK;
    // The single DISPID_PROPERTYPUT name that marks a put's value is the only named argument let
    // through; anything else fails before the member runs.
    const bool putValue = params.cNamedArgs == 1 && params.rgdispidNamedArgs &&
                          params.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT &&
                          (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF));
    return putValue ? S_OK : DISP_E_NONAMEDARGS;
}

HRESULT invokeMember(const std::function<QVariant(DispatchArguments&)>& member, DISPPARAMS& params,
                     QVariant* result, EXCEPINFO* excepInfo, std::uint32_t* argErr)
{
    DispatchArguments arguments(params);
    try {
        QVariant value = member(arguments);
        if (result)
            *result = std::move(value);
        return S_OK;
    } catch (const DispatchFault& fault) {
        if (argErr && fault.argument >= 0)
            *argErr = params.cArgs - 1 - static_cast<std::uint32_t>(fault.argument);
        return fault.status;
    } catch (const ComError& error) {
        fillException(excepInfo, error.number(), error.source(), error.description());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        fillException(excepInfo, E_FAIL, QString(), QString::fromLocal8Bit(error.what()));
    }
    return DISP_E_EXCEPTION;
}

HRESULT currentExceptionStatus() noexcept
{
    try {
        // Rethrows the exception being handled, so this works only when called from inside a catch
        // block, as guardedCall does.
        throw;
    } catch (const ComError& error) {
        return reportError(error);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        return reportError(ComError(E_FAIL, QString(), QString::fromLocal8Bit(error.what())));
    }
}

} // namespace zrv
