#pragma once

/** Whether this process can show windows: the service also runs without an X display, and then
    shows nothing and only logs what a window would have said. */
class DisplayAvailability
{
public:
    /** True when JUCE has found at least one display. Message thread only. */
    static bool hasDisplay();
};
