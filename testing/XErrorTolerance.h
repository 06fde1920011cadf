#pragma once

namespace corvane::test
{
/** Makes Xlib errors non-fatal in this process, as they are in a JUCE application: JUCE installs
    its tolerant error handler only in standalone applications, and without it an error such as
    the BadAtom that Xvfb (no window manager) answers to a window-state query ends the test
    program. Call before the first window is created; safe to call again and without X. */
void tolerateXErrors();
} // namespace corvane::test
