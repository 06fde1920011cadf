#pragma once

#include <juce_core/juce_core.h>

/** The name a device interface publishes: the USB product string without the maker's name
    "Corvane" (in any letter case) and without spaces, so "corvane VEXA Mini" gives "VEXAMini".
    Later lookups of a device by name compare in this form. */
struct DeviceDisplayName
{
    static juce::String fromProductName (const juce::String& productName)
    {
        juce::String name;
        const juce::String maker ("corvane");
        int start = 0;

        for (int found = productName.indexOfIgnoreCase (maker); found >= 0;
             found = productName.indexOfIgnoreCase (start, maker))
        {
            name += productName.substring (start, found);
            start = found + maker.length();
        }

        name += productName.substring (start);
        return name.removeCharacters (" ");
    }
};
