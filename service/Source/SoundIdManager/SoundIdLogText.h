#pragma once

#include <juce_core/juce_core.h>

namespace SoundIdLogText
{
/** A log line whose "%d" is replaced by the connection id. */
inline juce::String withConnection (const char* format, int connectionId)
{
    return juce::String (format).replace ("%d", juce::String (connectionId));
}
} // namespace SoundIdLogText
