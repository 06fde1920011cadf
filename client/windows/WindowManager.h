#pragma once

/** The client's windows and their saved state. Not built yet: the application keeps an empty
    window manager slot and runs without windows. */
class WindowManager
{
public:
    WindowManager() = default;
    ~WindowManager() = default;
};
