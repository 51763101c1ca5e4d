#pragma once

// The early-bound interface of zrv_update.VersionEngine (type library ZorvaUpdate 1.0,
// locale 0x409). A client includes this header and the platform's, creates the class
// through the registry and never links the library.

#include "com/ComInterfaces.h"

#include <QString>
#include <QVariant>

namespace zrv {

namespace VersionEngineClass {
constexpr Guid CLSID = Guid::literal("{2B9AF471-AA25-4256-B222-A6E99ABE7110}");
constexpr Guid TypeLibId = Guid::literal("{6C0D3F52-8E41-4B7A-9E15-2F4B8C7D1A93}");
constexpr const char* ProgId = "zrv_update.VersionEngine";
constexpr const char* TypeLibName = "ZorvaUpdate";
constexpr const char* TypeLibVersion = "1.0";
constexpr std::uint32_t Locale = 0x409;
} // namespace VersionEngineClass

// Dispatch identifiers of the operations, in slot order; updateMe is the default member.
namespace VersionEngineDispId {
constexpr DISPID FillGridNewRelease = 0x60030000;
constexpr DISPID getListNodebyPath = 0x60030001;
constexpr DISPID getNodebyPath = 0x60030002;
constexpr DISPID msgCheckVersion = 0x60030003;
constexpr DISPID checkVersion = 0x60030004;
constexpr DISPID setup = 0x60030005;
constexpr DISPID updateMe = DISPID_VALUE;
constexpr DISPID viewUpdate = 0x60030007;
constexpr DISPID viewLastRelease = 0x60030008;
constexpr DISPID checkUpdate = 0x60030009;
constexpr DISPID checkUpdatesSection = 0x6003000A;
} // namespace VersionEngineDispId

// The default dual interface: IDispatch's seven slots, then these eleven in this
// order. Arguments are by reference and never changed; the last pointer receives the
// result. Node results are automation objects (text, xml, nodeName, getAttribute,
// selectSingleNode, selectNodes; a list answers length and item). Failures return the
// error's status and leave its error information on the thread.
struct _VersionEngine : IDispatch
{
    static constexpr Guid IID = Guid::literal("{2372580B-6C95-4DC9-A945-35AF3F320661}");

    virtual HRESULT FillGridNewRelease(QString* aType, QString* atype2, QString* language,
                                       QVariant* result) = 0; // always Empty
    virtual HRESULT getListNodebyPath(QString* path, IDispatch** result) = 0;
    virtual HRESULT getNodebyPath(QString* path, IDispatch** result) = 0; // null: nothing
    virtual HRESULT msgCheckVersion(QString* location, QString* version, QString* language,
                                    QString* result) = 0;
    virtual HRESULT checkVersion(QString* location, QString* version, QString* language,
                                 QString* result) = 0;
    virtual HRESULT setup(QString* version, QString* location, IDispatch** pgrbar,
                          QString* language) = 0;
    virtual HRESULT updateMe(QString* version, QString* location, IDispatch** pgrbar,
                             QString* language) = 0;
    virtual HRESULT viewUpdate(QString* version, QString* location, IDispatch** pgrbar,
                               QString* language) = 0;
    virtual HRESULT viewLastRelease(QString* aType, QString* version, QString* location,
                                    IDispatch** pgrbar, QString* language) = 0;
    virtual HRESULT checkUpdate(QString* location, QString* version, QString* language,
                                QString* result) = 0;
    virtual HRESULT checkUpdatesSection(QString* location, QString* version, QString* language,
                                        QString* section, QString* result) = 0;

protected:
    ~_VersionEngine() = default;
};

} // namespace zrv
