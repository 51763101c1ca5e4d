#include "LanguageEngineObject.h"

#include "com/Variant.h"

namespace zrv {
namespace {

using Member = DispatchMember<LanguageEngineObject>;
using Args = DispatchArguments;
constexpr std::uint16_t Function = Method | PropertyGet;

QVariant languagesVariant(const std::optional<QStringList>& languages)
{
    return languages ? QVariant(*languages) : fromDispatch(nullptr);
}

} // namespace

const DispatchTable& LanguageEngineObject::dispatchTable()
{
    namespace Id = LanguageEngineDispId;
    static const DispatchTableOf<LanguageEngineObject> table{
        Member{QStringLiteral("initLanguageFromHD"), Id::initLanguageFromHD, Function, 1,
               [](LanguageEngineObject& o, Args& a) {
                   o.m_engine.initLanguageFromHD(a.string(0));
                   return QVariant();
               }},
        Member{QStringLiteral("translateForm"), Id::translateForm, Function, 1,
               [](LanguageEngineObject& o, Args& a) {
                   o.m_engine.translateForm(a.object(0).get());
                   return QVariant();
               }},
        Member{QStringLiteral("initLanguageFromHTTP"), Id::initLanguageFromHTTP, Function, 1,
               [](LanguageEngineObject& o, Args& a) {
                   o.m_engine.initLanguageFromHTTP(a.string(0));
                   return QVariant();
               }},
        Member{QStringLiteral("saveLanguage"), Id::saveLanguage, Function, 0,
               [](LanguageEngineObject& o, Args&) {
                   o.m_engine.saveLanguage();
                   return QVariant();
               }},
        Member{QStringLiteral("getLocalDefaultLanguage"), Id::getLocalDefaultLanguage, Function, 0,
               [](LanguageEngineObject& o, Args&) {
                   return QVariant(o.m_engine.getLocalDefaultLanguage());
               }},
        Member{QStringLiteral("getCurrentLanguage"), Id::getCurrentLanguage, Function, 0,
               [](LanguageEngineObject& o, Args&) {
                   return QVariant(o.m_engine.getCurrentLanguage());
               }},
        Member{QStringLiteral("getLanguageFileFromHTTP"), Id::getLanguageFileFromHTTP, Function, 1,
               [](LanguageEngineObject& o, Args& a) {
                   return QVariant(o.m_engine.getLanguageFileFromHTTP(a.string(0)));
               }},
        Member{QStringLiteral("SetLanguage"), Id::SetLanguage, Function, 1,
               [](LanguageEngineObject& o, Args& a) {
                   QString language = a.string(0);
                   const bool found = o.m_engine.SetLanguage(language);
                   a.writeBack(0, language);
                   return QVariant(found);
               }},
        Member{QStringLiteral("getWord"), Id::getWord, Function, 1,
               [](LanguageEngineObject& o, Args& a) {
                   return QVariant(o.m_engine.getWord(a.string(0)));
               }},
        Member{QStringLiteral("getlstLanguages"), Id::getlstLanguages, Function, 0,
               [](LanguageEngineObject& o, Args&) {
                   return languagesVariant(o.m_engine.getlstLanguages());
               }},
        Member{QStringLiteral("getLanguageById"), Id::getLanguageById, Function, 1,
               [](LanguageEngineObject& o, Args& a) {
                   QString langId = a.string(0);
                   const QString name = o.m_engine.getLanguageById(langId);
                   a.writeBack(0, langId);
                   return QVariant(name);
               }},
    };
    return table;
}

HRESULT LanguageEngineObject::initLanguageFromHD(QString* path)
{
    if (!path)
        return E_POINTER;
    return guardedCall([&] { m_engine.initLanguageFromHD(*path); });
}

HRESULT LanguageEngineObject::translateForm(IDispatch** aForm)
{
    if (!aForm)
        return E_POINTER;
    return guardedCall([&] { m_engine.translateForm(*aForm); });
}

HRESULT LanguageEngineObject::initLanguageFromHTTP(QString* location)
{
    if (!location)
        return E_POINTER;
    return guardedCall([&] { m_engine.initLanguageFromHTTP(*location); });
}

HRESULT LanguageEngineObject::saveLanguage(QVariant* result)
{
    if (!result)
        return E_POINTER;
    return guardedCall([&] {
        m_engine.saveLanguage();
        *result = QVariant();
    });
}

HRESULT LanguageEngineObject::getLocalDefaultLanguage(QString* result)
{
    if (!result)
        return E_POINTER;
    return guardedCall([&] { *result = m_engine.getLocalDefaultLanguage(); });
}

HRESULT LanguageEngineObject::getCurrentLanguage(QString* result)
{
    if (!result)
        return E_POINTER;
    return guardedCall([&] { *result = m_engine.getCurrentLanguage(); });
}

HRESULT LanguageEngineObject::getLanguageFileFromHTTP(QString* location, QString* result)
{
    if (!location || !result)
        return E_POINTER;
    return guardedCall([&] { *result = m_engine.getLanguageFileFromHTTP(*location); });
}

HRESULT LanguageEngineObject::SetLanguage(QString* aLanguage, bool* result)
{
    if (!aLanguage || !result)
        return E_POINTER;
    return guardedCall([&] { *result = m_engine.SetLanguage(*aLanguage); });
}

HRESULT LanguageEngineObject::getWord(QString* nameWord, QString* result)
{
    if (!nameWord || !result)
        return E_POINTER;
    return guardedCall([&] { *result = m_engine.getWord(*nameWord); });
}

HRESULT LanguageEngineObject::getlstLanguages(QVariant* result)
{
    if (!result)
        return E_POINTER;
    return guardedCall([&] { *result = languagesVariant(m_engine.getlstLanguages()); });
}

HRESULT LanguageEngineObject::getLanguageById(QString* langId, QString* result)
{
    if (!langId || !result)
        return E_POINTER;
    return guardedCall([&] { *result = m_engine.getLanguageById(*langId); });
}

} // namespace zrv
