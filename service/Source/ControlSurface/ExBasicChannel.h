#pragma once

#include "ExChannel.h"

/** A mix-bus strip: the mix's volume on the fader, its mute on the fader's key, and a top set of
    inactive sections. */
class ExBasicChannel : public ExChannel
{
public:
    ExBasicChannel (const juce::ValueTree& mix, std::shared_ptr<shared::ValueModelService> valueModels,
                    const tEuString& format, tTRACK trackType, const tEuString& typeText, unsigned int colour,
                    int index, const tEuString& name);

    void bindControls() override;

    /** Routes the fader's changes (control 3); everything else is ignored. */
    int OnPrimitiveCallback (tEVT event, unsigned int, unsigned int controlId, unsigned int index,
                             unsigned int primitiveId, EuPrimitiveControl* primitive, unsigned short value,
                             void* userData) override;

    /** The strip colour of a further mix, by its "index". */
    static unsigned int colourOfMix (int mixIndex);
};
