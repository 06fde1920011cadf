#pragma once

#include "EuCon/EuConBackEnd.h"

#include <memory>
#include <string>

/** A EuCon runtime loaded from a shared library. The library must export the entry point named
    by EUCON_RUNTIME_ENTRY_POINT with the interface version of this client; anything else is
    refused and the library is closed again.
*/
class EuConRuntimeLibrary
{
public:
    /** Where the runtime is installed. */
    static const char* const defaultPath;

    /** Opens the library at `path` and makes its back end; empty when the library is missing, lacks
        the entry point, or speaks another interface version. The back end keeps the library open
        until it is released. */
    static std::shared_ptr<EuConBackEnd> load (const std::string& path);
};
