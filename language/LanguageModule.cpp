// The entry points of the zrv_language component library.

#include "LanguageEngineObject.h"
#include "com/ComServer.h"

namespace {

const zrv::ComServer& languageServer()
{
    using namespace zrv;
    static const ComServer server{
        QString::fromLatin1(LanguageEngineClass::TypeLibName),
        LanguageEngineClass::TypeLibId,
        QString::fromLatin1(LanguageEngineClass::TypeLibVersion),
        {{LanguageEngineClass::CLSID, QString::fromLatin1(LanguageEngineClass::ProgId),
          [] { return ComPtr<IUnknown>(LanguageEngineObject::create()); }}},
        {{_LanguageEngine::IID, QStringLiteral("_LanguageEngine")}},
    };
    return server;
}

} // namespace

ZRV_COMPONENT_LIBRARY(languageServer)
