/*
 * Turns a device request's result code into a pass or fail answer, logging one line with the
 * caller's file and line for any non-zero code.
 */
#include "Device/USB/Common/UsbErrorLog.h"

#include <juce_core/juce_core.h>

bool UsbErrorLog::check (int result, const char* file, int line)
{
    if (result == 0)
        return true;

    write (result, file, line);
    return false;
}

void UsbErrorLog::write (int result, const char* file, int line)
{
    juce::Logger::writeToLog (juce::String (file) + ":" + juce::String (line) +
                              " - USB Error: " + juce::String (result));
}
