#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An entry of the tray menu that another part of the service registers; its owner keeps it and
    must outlive the registration. */
class MenuItem
{
public:
    virtual ~MenuItem() = default;

    /** Adds the entry's items to the menu. */
    virtual void addToMenu (juce::PopupMenu& menu) = 0;
};
