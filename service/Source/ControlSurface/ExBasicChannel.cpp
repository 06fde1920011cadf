/*
 * Builds a mix-bus strip. The constructor binds the fader to the mix node's volume and mute and
 * fills all ten top positions with inactive cells. Surface changes to control 3 go to the base's
 * fader routing.
 */
#include "ExBasicChannel.h"

ExBasicChannel::ExBasicChannel (const juce::ValueTree& mix, std::shared_ptr<shared::ValueModelService> service,
                                const tEuString& format, tTRACK trackType, const tEuString& typeText,
                                unsigned int colour, int indexToUse, const tEuString& nameToUse)
    : ExChannel (mix, std::move (service), format, trackType, typeText, colour, indexToUse, nameToUse)
{
    // Binding runs here because bindControls is virtual, and the base constructor cannot reach
    // this override.
    bindControls();
}

void ExBasicChannel::bindControls()
{
    // The first argument must match the control id tested in OnPrimitiveCallback, or fader changes
    // are dropped.
    fader.initialise (3, 6);
    bindFader (node);
    top.initialise (4, 21);

    // One blank cell per layoutIds entry, so each of positions 0 to 9 shows its section.
    for (int position = 0; position < (int) std::size (layoutIds); ++position)
        addBlankTopCell (position);
}

int ExBasicChannel::OnPrimitiveCallback (tEVT event, unsigned int, unsigned int controlId, unsigned int,
                                         unsigned int primitiveId, EuPrimitiveControl*, unsigned short, void*)
{
    if (event == kEuPrimitiveChanged && controlId == 3)
        routeFader (primitiveId);

    return 0;
}

unsigned int ExBasicChannel::colourOfMix (int mixIndex)
{
    switch (mixIndex)
    {
        case 1:
            return 0xff0c9a8f;
        case 2:
            return 0xff6a48b9;
        default:
            return 0xfff2f2f2;
    }
}
