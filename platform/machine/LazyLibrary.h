#pragma once

#include <mutex>
#include <stdexcept>
#include <string>

namespace zrv {

// A shared library, or one of its symbols, that the dynamic linker cannot find.
class LibraryUnavailable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Looks up the symbols of one library, opened by its soname and never closed (the
// pointers taken from it live as long as the process).
class LibrarySymbols
{
public:
    explicit LibrarySymbols(const char* soname);

    // Sets slot to the symbol's address: a function, or a variable of type T.
    template <typename T> void operator()(T*& slot, const char* name) const
    {
        slot = reinterpret_cast<T*>(address(name));
    }

private:
    void* address(const char* name) const;

    const char* m_soname;
    void* m_handle;
};

// A library the platform opens on its first use rather than at start, so that the
// processes that never use it do not pay for loading it and its own dependencies. Api is
// a table of the library's symbols, which resolve fills in at once, every one found.
template <typename Api> class LazyLibrary
{
public:
    using Resolve = void (*)(const LibrarySymbols&, Api&);

    LazyLibrary(const char* soname, Resolve resolve) : m_soname(soname), m_resolve(resolve) {}

    // Throws LibraryUnavailable, the same on every call once the first has failed.
    const Api& api()
    {
        std::call_once(m_once, [this] { load(); });
        if (!m_error.empty())
            throw LibraryUnavailable(m_error);
        return m_api;
    }

private:
    void load()
    {
        try {
            m_resolve(LibrarySymbols(m_soname), m_api);
        } catch (const LibraryUnavailable& e) {
            m_error = e.what();
        }
    }

    const char* m_soname;
    Resolve m_resolve;
    std::once_flag m_once;
    Api m_api{};
    std::string m_error;
};

} // namespace zrv
