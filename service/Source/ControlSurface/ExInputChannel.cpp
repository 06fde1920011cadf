/*
 * Builds an input strip for one channel of the first mix. The public constructor maps the pair's
 * group index to a type text and colour, then hands off to the private one, which sets the input
 * and output name displays and binds everything. bindControls fills the ten top positions in
 * order: input at 1, sends at 4, pan at 5 and link at 6, with blank cells elsewhere. Each section
 * is a child knob set whose cells bind to params found by name. OnPrimitiveCallback dispatches
 * surface changes by control id to the fader, the solo key or the matching knob set.
 */
#include "ExInputChannel.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace IDs = shared::IDs;

namespace
{
/** The `param` named `name` anywhere in `tree` (invalid when none, or when `tree` is). */
juce::ValueTree search (juce::ValueTree tree, const juce::String& name)
{
    return shared::ValueTreeHelpers::getChildOfTypeAndProperty (tree, IDs::param, IDs::name, name);
}
} // namespace

ExInputChannel::Kind ExInputChannel::kindOfGroup (int groupIndex)
{
    switch (groupIndex)
    {
        case 0:
            return {L"DAW", 0xff121212};
        case 1:
            return {L"Microphone", 0xff3a3a3a};
        case 2:
            return {L"Optical", 0xff1c1c19};
        default:
            // Any other group gives an empty type text and colour 0.
            return {};
    }
}

ExInputChannel::ExInputChannel (const juce::ValueTree& channel, const juce::ValueTree& inputToUse,
                                const juce::ValueTree& pairToUse, const juce::ValueTree& mixerToUse,
                                std::shared_ptr<shared::ValueModelService> service, int groupIndex)
    : ExInputChannel (channel, inputToUse, pairToUse, mixerToUse, std::move (service), kindOfGroup (groupIndex))
{
}

ExInputChannel::ExInputChannel (const juce::ValueTree& channel, const juce::ValueTree& inputToUse,
                                const juce::ValueTree& pairToUse, const juce::ValueTree& mixerToUse,
                                std::shared_ptr<shared::ValueModelService> service, const Kind& kind)
    : ExChannel (channel, std::move (service), L"Mono", 4, kind.typeText, kind.colour, -1, {})
    , input (inputToUse)
    , pair (pairToUse)
    , mixer (mixerToUse)
{
    inputName.initialise (1, 2, kind.typeText);
    outputName.initialise (2, 3, UnifiedString (L"Master Mix"));
    // Binding runs only after input, pair and mixer are set, since the sections read them. The
    // base constructor could not reach this override.
    bindControls();
}

void ExInputChannel::bindControls()
{
    // Control id 5 is the one OnPrimitiveCallback routes to the fader.
    fader.initialise (5, 6);
    bindFader (node);

    if (auto soloParam = search (node, IDs::solo); soloParam.isValid())
    {
        solo.initialise (soloParam, true);
        solo.initialise (6, 9);
    }

    top.initialise (9, 21);
    // The calls run in position order and fill each of 0 to 9, including a blank at 1 when there
    // is no input.
    addBlankTopCell (0);
    bindInputSection();
    addBlankTopCell (2);
    addBlankTopCell (3);
    bindSendsAndPans();
    bindGroupSection();
    addBlankTopCell (7);
    addBlankTopCell (8);
    addBlankTopCell (9);
}

ControlKnobCell* ExInputChannel::addSwitchCell (ControlKnobSet& set, int position, const tEuString& cellName,
                                                const juce::ValueTree& param, const tEuString& longText,
                                                const tEuString& mediumText, const tEuString& shortText)
{
    auto* cell = set.addKnobCell (position, cellName, 0);

    if (cell != nullptr)
    {
        cell->addLowerSwitch (param);
        cell->addTextDisplay (longText, mediumText, shortText);
    }

    return cell;
}

void ExInputChannel::bindInputSection()
{
    // Without an input, position 1 still gets an inactive cell, so the top set stays complete.
    if (!input.isValid())
    {
        addBlankTopCell (1);
        return;
    }

    inputSet.initialise (10, 25);
    // The child set carries the same layout id as top position 1, the position it opens under.
    inputSet.control.SetAttribute2 (88, UnifiedString (juce::String (layoutIds[1])), false);

    // Cells follow one another: a parameter the input lacks leaves no gap.
    int position = 0;

    if (auto boost = search (input, IDs::gainBoost); boost.isValid())
        addSwitchCell (inputSet, position++, L"Gain Boost", boost, L"+10dB", L"10dB", L"+10dB");

    if (auto polarity = search (input, IDs::polarity); polarity.isValid())
    {
        // The polarity param drives both the phase lamp and the polarity cell's lower key.
        phase.led.initialiseWithVT (polarity);
        phase.initialise (8, 17);
        addSwitchCell (inputSet, position++, L"Polarity", polarity, L"Polarity", L"Pol", L"Polarity");
    }

    if (auto gain = search (input, IDs::gain); gain.isValid())
    {
        if (auto* cell = addCell (inputSet, position, L"Gain", 1, L"Gain", L"Gain", L"Gain"))
            bindKnob (*cell, gain);

        // The position advances even when the set gave no cell, so a failed cell leaves an empty
        // slot instead of shifting later cells.
        ++position;
    }

    if (auto phantom = search (input, IDs::phantomPower); phantom.isValid())
        addSwitchCell (inputSet, position++, L"Phantom Power", phantom, L"Phantom Power", L"Phantom", L"Phtm");

    if (auto instrument = search (input, IDs::instrumentSelect); instrument.isValid())
        addSwitchCell (inputSet, position, L"Instrument Select", instrument, L"Instrument Select", L"Inst Sel",
                       L"Inst");

    // The top cell must exist at position 1 before inputSet is attached there as its child.
    addCell (top, 1, L"Input", 0, L"Input", L"Inpt", L"Input");
    top.addChildKnobSet (1, inputSet);
}

void ExInputChannel::bindSendsAndPans()
{
    auxSends.initialise (11, 26);
    auxSends.control.SetAttribute2 (88, UnifiedString (juce::String (layoutIds[4])), false);

    // The master send is the fader's own volume.
    if (auto volume = shared::ValueTreeHelpers::getParameter (node, IDs::volume, false); volume.isValid())
        if (auto* cell = addCell (auxSends, 0, L"Master Send", 1, L"Master", L"Mastr", L"Master"))
            bindKnob (*cell, volume);

    pan.initialise (12, 27);
    pan.control.SetAttribute2 (88, UnifiedString (juce::String (layoutIds[5])), false);

    if (auto panParam = search (node, IDs::pan); panParam.isValid())
        if (auto* cell = addCell (pan, 0, L"Master Pan", 5, L"Master", L"Mastr", L"Master"))
            bindKnob (*cell, panParam);

    // Both counters start at 1 because position 0 holds the master send and pan.
    int sendPosition = 1;
    int panPosition = 1;

    for (auto mix : mixer)
    {
        // This skips children that are not mixes, and mix 0, the strip's own mix, whose send and
        // pan are the master cells.
        if (!mix.hasType (IDs::Mix) || (int) mix.getProperty (IDs::index) == 0)
            continue;

        const auto mixName = mix.getProperty (IDs::name).toString();
        const UnifiedString longText (mixName);
        // For example, "Headphone Mix" becomes "HeadphoneMix" and then "Head". The medium and
        // short texts both use this.
        const UnifiedString shortText (mixName.removeCharacters (" ").substring (0, 4));
        // This finds the channel with this strip's index in the further mix. When there is none,
        // both searches give invalid params and the mix adds no cells.
        auto channel = shared::ValueTreeHelpers::getChildOfTypeAndProperty (mix, IDs::Channel, IDs::index, index);

        if (auto volume = search (channel, IDs::volume); volume.isValid())
        {
            if (auto* cell = addCell (auxSends, sendPosition, UnifiedString (mixName + " Send"), 1, longText, shortText,
                                      shortText))
                bindKnob (*cell, volume);

            // Separate counters keep each set gap-free. With mixes A (send and pan), B (send only)
            // and C (send and pan), sends land at 1, 2, 3 and pans at 1, 2.
            ++sendPosition;
        }

        if (auto panParam = search (channel, IDs::pan); panParam.isValid())
        {
            if (auto* cell =
                    addCell (pan, panPosition, UnifiedString (mixName + " Pan"), 5, longText, shortText, shortText))
                bindKnob (*cell, panParam);

            ++panPosition;
        }
    }

    // The sections are attached even when they hold no cells.
    addCell (top, 4, L"Sends", 0, L"Sends", L"Send", L"Sends");
    top.addChildKnobSet (4, auxSends);
    addCell (top, 5, L"Pan", 0, L"Pan", L"Pan", L"Pan");
    top.addChildKnobSet (5, pan);
}

void ExInputChannel::bindGroupSection()
{
    group.initialise (13, 28);
    group.control.SetAttribute2 (88, UnifiedString (juce::String (layoutIds[6])), false);

    if (auto stereoLink = search (pair, IDs::stereoLink); stereoLink.isValid())
    {
        // The stereo link param drives both the link lamp and the link cell's lower key.
        link.led.initialiseWithVT (stereoLink);
        link.initialise (7, 20);
        addSwitchCell (group, 0, L"Stereo Link", stereoLink, L"Stereo Link", L"Link", L"Link");
    }

    addCell (top, 6, L"Link", 0, L"Link", L"Link", L"Link");
    top.addChildKnobSet (6, group);
}

int ExInputChannel::OnPrimitiveCallback (tEVT event, unsigned int, unsigned int controlId, unsigned int cellIndex,
                                         unsigned int primitiveId, EuPrimitiveControl*, unsigned short, void*)
{
    if (event != kEuPrimitiveChanged)
        return 0;

    switch (controlId)
    {
        case 5:
            routeFader (primitiveId);
            break;
        case 6:
            // Only the key's primitive 0 is routed.
            if (primitiveId == 0)
                solo.switchBinding.onValueChange();
            break;
        case 10:
            routeCell (inputSet, cellIndex, primitiveId);
            break;
        case 11:
            routeCell (auxSends, cellIndex, primitiveId);
            break;
        case 12:
            routeCell (pan, cellIndex, primitiveId);
            break;
        case 13:
            routeCell (group, cellIndex, primitiveId);
            break;
        default:
            break;
    }

    return 0;
}
