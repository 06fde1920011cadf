#include "XErrorTolerance.h"

#include <dlfcn.h>

namespace corvane::test
{
namespace
{
int ignoreError (void*, void*)
{
    return 0;
}
} // namespace

void tolerateXErrors()
{
    // JUCE loads Xlib at run time; take the same library without loading it a second time.
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);

    if (library == nullptr)
        return;

    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (library, "XSetErrorHandler")))
        setHandler (ignoreError);

    dlclose (library);
}
} // namespace corvane::test
