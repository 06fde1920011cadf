#include "XErrorTolerance.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
    // JUCE loads Xlib at run time, with its desktop; take the same library without loading it a
    // second time. Called first thing in a test program, the desktop is made here.
    juce::Desktop::getInstance();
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
