/*
 * Loads a runtime back end from a shared library: it opens the file, looks up the entry-point
 * symbol, checks the table's version and both function pointers, then wraps the created back end
 * in a shared pointer whose deleter calls the library's release. The deleter captures the library
 * handle, so dlclose runs only after release.
 */
#include "EuCon/EuConRuntimeLibrary.h"

#include <dlfcn.h>

const char* const EuConRuntimeLibrary::defaultPath = "/usr/local/lib/libEuCon2.so";

namespace
{
struct LibraryHandle
{
    explicit LibraryHandle (void* h)
        : handle (h)
    {
    }
    ~LibraryHandle() { dlclose (handle); }
    void* handle;
};
} // namespace

std::shared_ptr<EuConBackEnd> EuConRuntimeLibrary::load (const std::string& path)
{
    // RTLD_NOW resolves every symbol at open, so a library with unresolved symbols fails here;
    // RTLD_LOCAL keeps its symbols from later libraries.
    auto* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        return {};

    // Wrapping the handle at once means every empty return below closes the library again.
    auto library = std::make_shared<LibraryHandle> (handle);
    auto entry = reinterpret_cast<EuConRuntimeEntryFunction> (dlsym (handle, EUCON_RUNTIME_ENTRY_POINT));

    if (entry == nullptr)
        return {};

    const auto* table = entry();

    if (table == nullptr || table->version != kEuConRuntimeInterfaceVersion || table->create == nullptr ||
        table->release == nullptr)
        return {};

    auto* backEnd = table->create();

    if (backEnd == nullptr)
        return {};

    // The library stays open until its back end has been released.
    auto release = table->release;
    return std::shared_ptr<EuConBackEnd> (backEnd, [library, release] (EuConBackEnd* b) { release (b); });
}
