#pragma once

#include "model/OutputIds.h"

#include <juce_core/juce_core.h>

#include <map>

namespace SoundIdLegacy
{
/** The SoundID channel names (upper case) and the output ids they stand for: twenty names,
    seventeen ids ("L"/"LEFT", "R"/"RIGHT" and "LFE"/"SUB" share one). Ordered by name; built
    during static initialisation and never changed. */
extern const std::map<juce::String, shared::OutputIds::OUTPUTS> nameToId;

/** The SoundID channel name of an output id: the first name of nameToId, in its order, that
    stands for the id ("L", not "LEFT"; "LFE", not "SUB"). An id without a name gives "UNKNOWN"
    and a log line. */
juce::String getLegacyNameFromOutputId (int outputId);
} // namespace SoundIdLegacy
