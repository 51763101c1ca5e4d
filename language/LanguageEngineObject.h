#pragma once

#include "LanguageEngine.h"
#include "LanguageEngineInterface.h"
#include "com/DispatchImpl.h"

namespace zrv {

// LanguageEngine as a component object: the early-bound slots of _LanguageEngine and
// the same operations by name.
class LanguageEngineObject final : public DispatchImpl<LanguageEngineObject, _LanguageEngine>
{
public:
    static const DispatchTable& dispatchTable();

    HRESULT initLanguageFromHD(QString* path) override;
    HRESULT translateForm(IDispatch** aForm) override;
    HRESULT initLanguageFromHTTP(QString* location) override;
    HRESULT saveLanguage(QVariant* result) override;
    HRESULT getLocalDefaultLanguage(QString* result) override;
    HRESULT getCurrentLanguage(QString* result) override;
    HRESULT getLanguageFileFromHTTP(QString* location, QString* result) override;
    HRESULT SetLanguage(QString* aLanguage, bool* result) override;
    HRESULT getWord(QString* nameWord, QString* result) override;
    HRESULT getlstLanguages(QVariant* result) override;
    HRESULT getLanguageById(QString* langId, QString* result) override;

    LanguageEngine& engine() { return m_engine; }

private:
    LanguageEngine m_engine;
};

} // namespace zrv
