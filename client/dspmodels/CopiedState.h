#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The clipboard of one output's settings: a deep copy of its room-correction channel and of its
    output channel, which the EQ editor copies into and the pastes read parameter by parameter.
    The clipboard never writes the device tree. The content panel creates an empty one on every
    device update. Message thread only. */
class CopiedState
{
public:
    /** An empty clipboard. */
    CopiedState();

    /** Replaces the room-correction copy by the channel's properties and children; its bands are
        kept only when the channel has a "coefMd" parameter that is off, since only then do the
        bands describe the output's EQ. */
    void setRoomCorrectionValueTree (juce::ValueTree& channel);

    /** Replaces the output copy by the channel's properties and children. */
    void setOutputValueTree (juce::ValueTree& channel);

    /** The copied room-correction `param` of that name (the last match depth first), or an
        invalid tree. */
    juce::ValueTree getRoomCorrectionParam (const juce::String& name);

    /** The `param` of that name in the copied band whose "index" is `index` (not its position),
        or an invalid tree. */
    juce::ValueTree getBandParam (int index, const juce::String& name);

    /** The copied output `param` of that name (the last match depth first), or an invalid tree. */
    juce::ValueTree getOutputParam (const juce::String& name);

private:
    juce::ValueTree roomCorrection;
    juce::ValueTree output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CopiedState)
};
