#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The device that the SoundID link serves and what the link reads of it: the flagship ("VEXA"),
    else the compact device, each only while it publishes its State; the speaker outputs of its
    State; and the two JSON replies that describe the devices. */
namespace SoundIdTarget
{
/** The target `Device` child of the service's `Devices` tree, or an invalid tree. The flagship is
    found by its name (compared without blanks and letter case) or product id 0x0E, the compact
    device by its name ("VexaMini" in any letter case, blanks removed) or product id 0x13. A
    device without `State` (a compact device with old firmware) is not a target. */
juce::ValueTree findDevice (const juce::ValueTree& devices);

/** An output channel's "outputId", or its "index" when it has none. */
int outputIdOf (const juce::ValueTree& channel);

/** Whether an output channel is a speaker (output id 1 to 16, not a headphone output). */
bool isSpeakerOutput (const juce::ValueTree& channel);

/** The reply of the speaker-gain request: the master volume and each speaker's SoundID name and
    trim, as JUCE's JSON writer lays them out. */
juce::String speakerGainJson (const juce::ValueTree& state);

/** The reply of the connected-devices request: each device's serial number ("" without one). */
juce::String connectedDevicesJson (const juce::ValueTree& devices);
} // namespace SoundIdTarget
