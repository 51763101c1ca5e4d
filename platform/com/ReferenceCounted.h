#pragma once

#include "com/ComInterfaces.h"

#include <atomic>
#include <cstdint>

namespace zrv {

// IUnknown's reference counting for a class Derived that implements Interface: an
// object starts with the one reference of its creator, and its last Release() deletes
// it as a Derived (a Derived whose destructor is private befriends this class). It adds
// no virtual slot, so Interface keeps its layout.
template <class Derived, class Interface> class ReferenceCounted : public Interface
{
public:
    std::uint32_t AddRef() override { return ++m_references; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = --m_references;
        if (left == 0)
            delete static_cast<Derived*>(this);
        return left;
    }

protected:
    ReferenceCounted() = default;
    ~ReferenceCounted() = default;

    // QueryInterface's answer: the object as Interface, with a reference for the caller,
    // when offers() says that it offers the interface asked for.
    template <class Offers> HRESULT answerQuery(void** object, Offers offers)
    {
        if (!object)
            return E_POINTER;
        if (offers()) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<std::uint32_t> m_references{1};
};

} // namespace zrv
