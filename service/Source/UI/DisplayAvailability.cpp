/*
 * Reports whether JUCE sees a primary display before any window is built.
 */
#include "UI/DisplayAvailability.h"

#include <juce_gui_basics/juce_gui_basics.h>

bool DisplayAvailability::hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
