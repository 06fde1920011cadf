#pragma once

#include "windows/AlertWindowManager.h"

#include <functional>

/** Where the settings pages find the client's one alert service: the window manager of the
    running application object, or whatever a test puts in its place. Message thread. */
class AlertWindowSource
{
public:
    /** The alert window manager, or null when there is none (no application, no windows). */
    static AlertWindowManager* get();

    /** Puts another source in place of the application's while it lives. */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (std::function<AlertWindowManager*()> source);
        ~ScopedOverride();

    private:
        std::function<AlertWindowManager*()> previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };

private:
    static std::function<AlertWindowManager*()>& override();
};
