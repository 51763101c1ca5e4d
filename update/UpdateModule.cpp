// The entry points of the zrv_update component library.

#include "VersionEngineObject.h"
#include "com/ComServer.h"

namespace {

const zrv::ComServer& updateServer()
{
    using namespace zrv;
    static const ComServer server{
        QString::fromLatin1(VersionEngineClass::TypeLibName),
        VersionEngineClass::TypeLibId,
        QString::fromLatin1(VersionEngineClass::TypeLibVersion),
        {{VersionEngineClass::CLSID, QString::fromLatin1(VersionEngineClass::ProgId),
          [] { return ComPtr<IUnknown>(VersionEngineObject::create()); }}},
        {{_VersionEngine::IID, QStringLiteral("_VersionEngine")}},
    };
    return server;
}

} // namespace

ZRV_COMPONENT_LIBRARY(updateServer)
