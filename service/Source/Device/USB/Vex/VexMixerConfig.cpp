/*
 * Fills the mixer layout: three stereo output names and twelve input pairs, ordered microphones
 * first, then optical 1/2 to 15/16, then computer playback 1/2 to 5/6, each tagged with its
 * PairGroup.
 */
#include "Device/USB/Vex/VexMixerConfig.h"

namespace
{
/** Clients show or hide pairs by their source group. */
enum PairGroup
{
    computerPlayback = 0,
    microphones = 1,
    optical = 2
};
} // namespace

VexMixerConfig::VexMixerConfig()
    : stereoOutputs{{"MASTER MIX"}, {"CUE A"}, {"CUE B"}}
{
    stereoInputs.push_back ({"Mic 1/Mic 2", "Mic 1", "Mic 2", microphones});

    // first runs 1, 3 and so on up to 15, giving eight pairs named like "OPT 3/4" with sides "OPT
    // 3" and "OPT 4".
    for (int first = 1; first < 16; first += 2)
    {
        const auto left = "OPT " + juce::String (first);
        const auto right = "OPT " + juce::String (first + 1);
        stereoInputs.push_back ({left + "/" + juce::String (first + 1), left, right, optical});
    }

    for (int first = 1; first < 6; first += 2)
    {
        const auto left = "DAW " + juce::String (first);
        const auto right = "DAW " + juce::String (first + 1);
        stereoInputs.push_back ({left + "/" + juce::String (first + 1), left, right, computerPlayback});
    }
}
