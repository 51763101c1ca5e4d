#pragma once

// The early-bound interface of zrv_language.LanguageEngine (type library zrv_language
// 1.0, locale 0x409). A client includes this header and the platform's, creates the
// class through the registry and never links the library.

#include "com/ComInterfaces.h"

#include <QString>
#include <QVariant>

namespace zrv {

namespace LanguageEngineClass {
constexpr Guid CLSID = Guid::literal("{FC454515-563B-4720-8078-450BD984411C}");
constexpr Guid TypeLibId = Guid::literal("{F3EE4E51-C2D3-4035-8744-040AB931AC67}");
constexpr const char* ProgId = "zrv_language.LanguageEngine";
constexpr const char* TypeLibName = "zrv_language";
constexpr const char* TypeLibVersion = "1.0";
constexpr std::uint32_t Locale = 0x409;
} // namespace LanguageEngineClass

// Dispatch identifiers of the operations, in slot order.
namespace LanguageEngineDispId {
constexpr DISPID initLanguageFromHD = 0x60030000;
constexpr DISPID translateForm = 0x60030001;
constexpr DISPID initLanguageFromHTTP = 0x60030002;
constexpr DISPID saveLanguage = 0x60030003;
constexpr DISPID getLocalDefaultLanguage = 0x60030004;
constexpr DISPID getCurrentLanguage = 0x60030005;
constexpr DISPID getLanguageFileFromHTTP = 0x60030006;
constexpr DISPID SetLanguage = 0x60030007;
constexpr DISPID getWord = 0x60030008;
constexpr DISPID getlstLanguages = 0x60030009;
constexpr DISPID getLanguageById = 0x6003000A;
} // namespace LanguageEngineDispId

// The default dual interface: IDispatch's seven slots, then these eleven in this
// order. Arguments are by reference; the last pointer receives the result. Failures
// return the error's status and leave its error information on the thread.
struct _LanguageEngine : IDispatch
{
    static constexpr Guid IID = Guid::literal("{8E15CECC-C94C-44D6-9DDF-FC84C609A1AF}");

    virtual HRESULT initLanguageFromHD(QString* path) = 0;
    virtual HRESULT translateForm(IDispatch** aForm) = 0;
    virtual HRESULT initLanguageFromHTTP(QString* location) = 0;
    virtual HRESULT saveLanguage(QVariant* result) = 0; // always Empty
    virtual HRESULT getLocalDefaultLanguage(QString* result) = 0;
    virtual HRESULT getCurrentLanguage(QString* result) = 0;
    virtual HRESULT getLanguageFileFromHTTP(QString* location, QString* result) = 0;
    virtual HRESULT SetLanguage(QString* aLanguage, bool* result) = 0;
    virtual HRESULT getWord(QString* nameWord, QString* result) = 0;
    // A QStringList, or Nothing when no dictionary was loaded.
    virtual HRESULT getlstLanguages(QVariant* result) = 0;
    virtual HRESULT getLanguageById(QString* langId, QString* result) = 0;

protected:
    ~_LanguageEngine() = default;
};

} // namespace zrv
