#pragma once

namespace corvane::test
{
/** Lets test programs survive X protocol errors, as the client program does. JUCE installs its
    error handler only in a standalone application; in a test program Xlib's default handler ends
    the process. On an X server without a window manager, creating a window already causes one:
    the window-manager atoms that JUCE looks up do not exist there. */
class XErrorTolerance
{
public:
    /** Installs a handler that logs each error and carries on; only the first call does anything. */
    static void install();
};
} // namespace corvane::test
