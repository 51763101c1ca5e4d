/*
 * Exposes a VersionEngine to automation callers in two ways that reach the same engine. One way is
 * a by-name dispatch table whose entries unpack positional arguments and call the engine. The
 * other is a set of early-bound methods that take pointer arguments and return an HRESULT. Both
 * paths wrap XML results in XmlNodeObject or XmlNodeListObject and pass the progress object on as
 * a ComPtr. The table is built once and shared by every object, and each entry acts on the object
 * it is handed.
 */
#include "VersionEngineObject.h"

#include "XmlNodeObject.h"
#include "com/Variant.h"

namespace zrv {
namespace {

using Member = DispatchMember<VersionEngineObject>;
using Args = DispatchArguments;
// Lets each entry answer both a method call and a property read under the same name.
constexpr std::uint16_t Function = Method | PropertyGet;

// Each early-bound caller has already checked the outer pointer for null, but the object it holds
// may itself be null and is passed on as is.
ComPtr<IDispatch> objectArgument(IDispatch** object)
{
    return ComPtr<IDispatch>(*object);
}

// The three check methods share their arguments (location, version, language).
template <class Check> Member checkMember(const char* name, DISPID id, Check check)
{
    // Declares three arguments and passes them in call order, so a by-name checkVersion(l, v, g)
    // reaches VersionEngine::checkVersion(l, v, g). The engine's string becomes the result.
    return Member{QString::fromLatin1(name), id, Function, 3,
                  [check](VersionEngineObject& o, Args& a) {
                      return QVariant((o.engine().*check)(a.string(0), a.string(1), a.string(2)));
                  }};
}

// The three action methods share theirs (version, location, pgrbar, language).
template <class Action> Member actionMember(const char* name, DISPID id, Action action)
{
    // Argument 2 is read as an object rather than a string, matching the progress-bar slot of the
    // early-bound signatures. The caller always gets an empty variant back.
    return Member{QString::fromLatin1(name), id, Function, 4,
                  [action](VersionEngineObject& o, Args& a) {
                      (o.engine().*action)(a.string(0), a.string(1), a.object(2), a.string(3));
                      return QVariant();
                  }};
}

} // namespace

// A function-local static, built on the first call and returned by reference afterwards, so
// entries hold no per-object state and reach the engine only through the object passed in.
const DispatchTable& VersionEngineObject::dispatchTable()
{
    namespace Id = VersionEngineDispId;
    static const DispatchTableOf<VersionEngineObject> table{
        Member{QStringLiteral("FillGridNewRelease"), Id::FillGridNewRelease, Function, 3,
               [](VersionEngineObject& o, Args& a) {
                   // Written out by hand because it takes three strings yet returns nothing, which
                   // neither helper covers.
                   o.m_engine.FillGridNewRelease(a.string(0), a.string(1), a.string(2));
                   return QVariant();
               }},
        Member{QStringLiteral("getListNodebyPath"), Id::getListNodebyPath, Function, 1,
               [](VersionEngineObject& o, Args& a) {
                   return fromDispatch(
                       XmlNodeListObject::wrap(o.m_engine.getListNodebyPath(a.string(0))));
               }},
        Member{QStringLiteral("getNodebyPath"), Id::getNodebyPath, Function, 1,
               [](VersionEngineObject& o, Args& a) {
                   // A null node wraps to an empty pointer, so a path that matches nothing gives
                   // the caller no object.
                   return fromDispatch(XmlNodeObject::wrap(o.m_engine.getNodebyPath(a.string(0))));
               }},
        checkMember("msgCheckVersion", Id::msgCheckVersion, &VersionEngine::msgCheckVersion),
        checkMember("checkVersion", Id::checkVersion, &VersionEngine::checkVersion),
        actionMember("setup", Id::setup, &VersionEngine::setup),
        actionMember("updateMe", Id::updateMe, &VersionEngine::updateMe),
        actionMember("viewUpdate", Id::viewUpdate, &VersionEngine::viewUpdate),
        Member{QStringLiteral("viewLastRelease"), Id::viewLastRelease, Function, 5,
               [](VersionEngineObject& o, Args& a) {
                   // Five arguments with the object at index 3, one later than in actionMember,
                   // because aType comes first.
                   o.m_engine.viewLastRelease(a.string(0), a.string(1), a.string(2), a.object(3),
                                              a.string(4));
                   return QVariant();
               }},
        checkMember("checkUpdate", Id::checkUpdate, &VersionEngine::checkUpdate),
        Member{QStringLiteral("checkUpdatesSection"), Id::checkUpdatesSection, Function, 4,
               [](VersionEngineObject& o, Args& a) {
                   // Takes four strings, the extra one being section, so checkMember's fixed count
                   // of three does not fit.
                   return QVariant(o.m_engine.checkUpdatesSection(a.string(0), a.string(1),
                                                                  a.string(2), a.string(3)));
               }},
    };
    return table;
}

HRESULT VersionEngineObject::FillGridNewRelease(QString* aType, QString* atype2, QString* language,
                                                QVariant* result)
{
    // Every pointer is checked before any engine work. A null one fails with E_POINTER and the
    // engine is not called.
    if (!aType || !atype2 || !language || !result)
        return E_POINTER;
    return guardedCall([&] {
        m_engine.FillGridNewRelease(*aType, *atype2, *language);
        *result = QVariant();
    });
}

HRESULT VersionEngineObject::getListNodebyPath(QString* path, IDispatch** result)
{
    if (!path || !result)
        return E_POINTER;
    *result = nullptr;
    // result was cleared just above, so if the engine call does not complete the caller still
    // holds null. detach hands the wrapper's reference over to the caller.
    return guardedCall(
        [&] { *result = XmlNodeListObject::wrap(m_engine.getListNodebyPath(*path)).detach(); });
}

HRESULT VersionEngineObject::getNodebyPath(QString* path, IDispatch** result)
{
    if (!path || !result)
        return E_POINTER;
    *result = nullptr;
    return guardedCall(
        [&] { *result = XmlNodeObject::wrap(m_engine.getNodebyPath(*path)).detach(); });
}

HRESULT VersionEngineObject::msgCheckVersion(QString* location, QString* version, QString* language,
                                             QString* result)
{
    if (!location || !version || !language || !result)
        return E_POINTER;
    // Unlike the object-returning methods, result is not cleared first, so it keeps its earlier
    // value if the call does not complete.
    return guardedCall([&] { *result = m_engine.msgCheckVersion(*location, *version, *language); });
}

HRESULT VersionEngineObject::checkVersion(QString* location, QString* version, QString* language,
                                          QString* result)
{
    if (!location || !version || !language || !result)
        return E_POINTER;
    return guardedCall([&] { *result = m_engine.checkVersion(*location, *version, *language); });
}

HRESULT VersionEngineObject::setup(QString* version, QString* location, IDispatch** pgrbar,
                                   QString* language)
{
    // Only the outer pgrbar pointer is checked; the progress object it points to may be null.
    if (!version || !location || !pgrbar || !language)
        return E_POINTER;
    return guardedCall(
        [&] { m_engine.setup(*version, *location, objectArgument(pgrbar), *language); });
}

HRESULT VersionEngineObject::updateMe(QString* version, QString* location, IDispatch** pgrbar,
                                      QString* language)
{
    if (!version || !location || !pgrbar || !language)
        return E_POINTER;
    return guardedCall(
        [&] { m_engine.updateMe(*version, *location, objectArgument(pgrbar), *language); });
}

HRESULT VersionEngineObject::viewUpdate(QString* version, QString* location, IDispatch** pgrbar,
                                        QString* language)
{
    if (!version || !location || !pgrbar || !language)
        return E_POINTER;
    return guardedCall(
        [&] { m_engine.viewUpdate(*version, *location, objectArgument(pgrbar), *language); });
}

HRESULT VersionEngineObject::viewLastRelease(QString* aType, QString* version, QString* location,
                                             IDispatch** pgrbar, QString* language)
{
    if (!aType || !version || !location || !pgrbar || !language)
        return E_POINTER;
    return guardedCall([&] {
        m_engine.viewLastRelease(*aType, *version, *location, objectArgument(pgrbar), *language);
    });
}

HRESULT VersionEngineObject::checkUpdate(QString* location, QString* version, QString* language,
                                         QString* result)
{
    if (!location || !version || !language || !result)
        return E_POINTER;
    return guardedCall([&] { *result = m_engine.checkUpdate(*location, *version, *language); });
}

HRESULT VersionEngineObject::checkUpdatesSection(QString* location, QString* version,
                                                 QString* language, QString* section,
                                                 QString* result)
{
    if (!location || !version || !language || !section || !result)
        return E_POINTER;
    return guardedCall(
        [&] { *result = m_engine.checkUpdatesSection(*location, *version, *language, *section); });
}

} // namespace zrv
