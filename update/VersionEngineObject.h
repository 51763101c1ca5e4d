/*
 * Declares the component object around one VersionEngine. It implements both the _VersionEngine
 * slots and a static dispatch table for calls by name.
 */
#pragma once

#include "VersionEngine.h"
#include "VersionEngineInterface.h"
#include "com/DispatchImpl.h"

namespace zrv {

// VersionEngine as a component object: the early-bound slots of _VersionEngine and
// the same operations by name, updateMe being the default member.
class VersionEngineObject final : public DispatchImpl<VersionEngineObject, _VersionEngine>
{
public:
    VersionEngineObject() = default;
    // Moves the view provider into the engine this object owns.
    explicit VersionEngineObject(VersionEngine::ViewProvider view) : m_engine(std::move(view)) {}

    // One table serves every instance, and its entries reach the engine through engine().
    static const DispatchTable& dispatchTable();

    HRESULT FillGridNewRelease(QString* aType, QString* atype2, QString* language,
                               QVariant* result) override;
    HRESULT getListNodebyPath(QString* path, IDispatch** result) override;
    HRESULT getNodebyPath(QString* path, IDispatch** result) override;
    HRESULT msgCheckVersion(QString* location, QString* version, QString* language,
                            QString* result) override;
    HRESULT checkVersion(QString* location, QString* version, QString* language,
                         QString* result) override;
    HRESULT setup(QString* version, QString* location, IDispatch** pgrbar,
                  QString* language) override;
    HRESULT updateMe(QString* version, QString* location, IDispatch** pgrbar,
                     QString* language) override;
    HRESULT viewUpdate(QString* version, QString* location, IDispatch** pgrbar,
                       QString* language) override;
    HRESULT viewLastRelease(QString* aType, QString* version, QString* location, IDispatch** pgrbar,
                            QString* language) override;
    HRESULT checkUpdate(QString* location, QString* version, QString* language,
                        QString* result) override;
    HRESULT checkUpdatesSection(QString* location, QString* version, QString* language,
                                QString* section, QString* result) override;

    // Public so that the table helpers, which are free functions, can reach the engine without
    // friendship.
    VersionEngine& engine() { return m_engine; }

private:
    // Held by value, so each object has its own engine, and both the early-bound and by-name paths
    // act on it.
    VersionEngine m_engine;
};

} // namespace zrv
