/*
 * Holds the fixed table of SoundID channel names and its reverse lookup, which is a linear scan
 * over that table.
 */
#include "SoundId/SoundIdLegacy.h"

namespace SoundIdLegacy
{
using namespace shared::OutputIds;

// Keys are upper case because readChannel upper-cases each name before looking it up.
const std::map<juce::String, OUTPUTS> nameToId{
    {"MASTER", MASTER}, {"L", L},     {"LEFT", L},  {"R", R},     {"RIGHT", R}, {"C", C},     {"LFE", SUB},
    {"SUB", SUB},       {"LS", LS},   {"RS", RS},   {"LRS", LRS}, {"RRS", RRS}, {"LW", LW},   {"RW", RW},
    {"LTF", LTF},       {"RTF", RTF}, {"LTM", LTM}, {"RTM", RTM}, {"LTR", LTR}, {"RTR", RTR},
};

juce::String getLegacyNameFromOutputId (int outputId)
{
    for (const auto& [name, id] : nameToId)
        if ((int) id == outputId)
            return name;

    juce::Logger::writeToLog ("FAILED - SoundIdLegacy::getLegacyNameFromOutputId: Unknown output ID: " +
                              juce::String (outputId));
    return "UNKNOWN";
}
} // namespace SoundIdLegacy
