#pragma once

#include "com/ComInterfaces.h"

#include <cstddef>
#include <utility>

namespace zrv {

// A counted reference to a component object: AddRef on copy, Release on drop.
template <class T> class ComPtr
{
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Shares the object: takes a reference of its own.
    explicit ComPtr(T* object) : m_object(object) { addRef(); }
    // Takes over a reference the caller already holds (an out-parameter just filled).
    static ComPtr adopt(T* object)
    {
        ComPtr result;
        result.m_object = object;
        return result;
    }

    ComPtr(const ComPtr& other) : m_object(other.m_object) { addRef(); }
    ComPtr(ComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U> ComPtr(const ComPtr<U>& other) : m_object(other.get()) { addRef(); }
    ~ComPtr() { release(); }

    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    void reset() { ComPtr().swap(*this); }
    void swap(ComPtr& other) noexcept { std::swap(m_object, other.m_object); }
    // Hands the reference to the caller.
    T* detach() { return std::exchange(m_object, nullptr); }
    // Drops the object and gives the slot for an out-parameter that returns a reference.
    T** put()
    {
        reset();
        return &m_object;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    // QueryInterface: null when the object does not answer iid.
    template <class U> ComPtr<U> query(const Guid& iid = U::IID) const
    {
        ComPtr<U> result;
        if (m_object)
            m_object->QueryInterface(iid, result.putVoid());
        return result;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.m_object == b.m_object; }

private:
    void addRef()
    {
        if (m_object)
            m_object->AddRef();
    }
    void release()
    {
        if (m_object)
            std::exchange(m_object, nullptr)->Release();
    }

    T* m_object = nullptr;
};

} // namespace zrv
