/*
 * Implements the flagship mock, with uid "14" and its tree from embedded JSON. init creates four
 * meter groups and then polls them 25 times a second.
 */
#include "Device/Mock/VexaMockDevice.h"

#include "MockTrees.h"

VexaMockDevice::VexaMockDevice()
    : MockDevice ("VEXA", "14", juce::String::fromUTF8 (MockTrees::MockVexa_json, MockTrees::MockVexa_jsonSize))
{
}

void VexaMockDevice::init (corvane::network::MessageBroadcaster& broadcaster)
{
    startMeters (broadcaster);

    const juce::StringArray speakers{"L",  "R",  "C",   "LFE", "LS",  "RS",  "LRS", "RRS",
                                     "LW", "RW", "LTF", "RTF", "LTM", "RTM", "LTR", "RTR"};
    // The post-meter names copy the pre ones and replace LFE at index 3 with SUB.
    auto postSpeakers = speakers;
    postSpeakers.set (3, "SUB");

    // Eight named inputs plus OPT 1 to OPT 16 make 24 meters. 500 / 24 gives a step of 20, so
    // levels fall from 500 to 40.
    juce::StringArray mixerInputs{"DAW 1", "DAW 2", "DAW 3", "DAW 4", "DAW 5", "DAW 6", "MIC 1", "MIC 2"};

    for (int i = 1; i <= 16; ++i)
        mixerInputs.add ("OPT " + juce::String (i));

    createMockMeters (metersNamed (speakers), "Pre PPM", 32768, broadcaster);
    createMockMeters (metersNamed (postSpeakers), "Post PPM", 1000, broadcaster);
    createMockMeters (metersNamed (mixerInputs), "Mixer Inputs", 500, broadcaster);
    createMockMeters (metersNamed ({"MAIN MIX L", "MAIN MIX R", "CUE A L", "CUE A R", "CUE B L", "CUE B R"}),
                      "Mixer Outputs", 500, broadcaster);
    startTimerHz (25);
}
