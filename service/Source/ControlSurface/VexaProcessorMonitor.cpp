/*
 * Binds the monitor section's surface controls to params found in the outputs and routers trees,
 * then routes each value change from the surface to a control by the id it carries. The ids given
 * while binding (1 for the source selector, 2 for the speaker group keys, 3 to 9 for the master
 * and headphone volumes and keys) must match the cases in OnPrimitiveCallback. The attributes are
 * set before bindControls runs, and the constructor calls it once.
 */
#include "VexaProcessorMonitor.h"

#include "SpeakerGroupSwitch.h"

#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace IDs = shared::IDs;

VexaProcessorMonitor::VexaProcessorMonitor (const juce::ValueTree& outputsToUse, const juce::ValueTree& routersToUse,
                                            const juce::ValueTree&, std::shared_ptr<shared::ValueModelService> service)
    : ExProcessor (std::move (service))
    , outputs (outputsToUse)
    , routers (routersToUse)
    , speakerGroups (outputsToUse)
{
    SetAttribute (17, 2, 0);
    SetAttribute (27, 6, 0);
    bindControls();
}

void VexaProcessorMonitor::bindControls()
{
    auto router = routers.getChildWithProperty (IDs::name, IDs::DspRouter);
    auto source = shared::ValueTreeHelpers::getChildOfTypeAndProperty (router, IDs::param, IDs::name, IDs::source);

    // Without a source param the selector is never initialised, and the callback checks boundParam
    // before selecting.
    if (source.isValid())
    {
        inputSelector.initialise (1, 3);
        inputSelector.initialiseWithVT (source);
    }

    // The group keys share control 2 and are keyed by group index, so the callback can pass
    // primitive and member ids straight through; the container is set up even when there are no
    // groups.
    outputKeys.initialise (2, 21);

    for (const auto group : speakerGroups.getGroupIndexes())
    {
        const UnifiedString name (SpeakerGroupHelper::getGroupName ((int) group));
        outputKeys.addSoftKey (
            std::make_unique<SpeakerGroupSwitch> (name, name, this, (int) group, speakerGroups, IDs::mute),
            (int) group);
    }

    // The master is the output whose index property is 0.
    auto master = outputs.getChildWithProperty (IDs::index, 0);

    bindVolume (master, masterVolume, 3, 1, {L"Master Volume", L"Main", L"Master"});
    bindKey (master, IDs::mute, masterMute, 4, 4);
    bindKey (master, IDs::dim, masterDim, 5, 5);

    std::vector<juce::ValueTree> headphones;

    // Headphones are outputs whose outputType is 1, kept in the order of the outputs tree, so the
    // first two in that order get ids 6 to 9.
    for (const auto& output : outputs)
        if (output.hasProperty (IDs::outputType) && (int) output.getProperty (IDs::outputType) == 1)
            headphones.push_back (output);

    // Further headphone outputs are not shown.
    if (headphones.size() >= 1)
    {
        bindVolume (headphones[0], headphone1Volume, 6, 10, {L"Headphone 1 Volume", L"HP1", L"HP1 Vol"});
        bindKey (headphones[0], IDs::mute, headphone1Mute, 7, 28);
    }

    if (headphones.size() >= 2)
    {
        bindVolume (headphones[1], headphone2Volume, 8, 11, {L"Headphone 2 Volume", L"HP2", L"HP2 Vol"});
        bindKey (headphones[1], IDs::mute, headphone2Mute, 9, 30);
    }
}

void VexaProcessorMonitor::bindVolume (juce::ValueTree output, ControlKnob& knob, unsigned int id, int attr35,
                                       const Texts& texts)
{
    if (auto param = shared::ValueTreeHelpers::getParameter (output, IDs::volume, false); param.isValid())
    {
        knob.knob.initialiseWithVT (param);
        knob.initialise (id, attr35);
        knob.addTextDisplay (texts.longText, texts.mediumText, texts.shortText);
    }
}

void VexaProcessorMonitor::bindKey (juce::ValueTree output, const juce::String& name, ControlSwitch& key,
                                    unsigned int id, int attr35)
{
    if (auto param = shared::ValueTreeHelpers::getParameter (output, name, false); param.isValid())
    {
        key.initialise (param, true);
        key.initialise (id, attr35);
    }
}

int VexaProcessorMonitor::OnPrimitiveCallback (tEVT event, unsigned int, unsigned int controlId, unsigned int memberId,
                                               unsigned int primitiveId, EuPrimitiveControl*, unsigned short value,
                                               void*)
{
    // Only value changes are handled; every other event returns 0 without effect.
    if (event != kEuPrimitiveChanged)
        return 0;

    if (controlId == 1)
    {
        // A key of the selector reports its release too: only a press selects.
        if (value != 0 && inputSelector.boundParam.isValid())
            inputSelector.selectFromSurface (primitiveId, memberId);

        return 0;
    }

    if (controlId == 2)
    {
        outputKeys.onValueChange (primitiveId, memberId);
        return 0;
    }

    // The single knobs and keys carry their value on primitive 0, so any other primitive id is
    // ignored here.
    if (primitiveId != 0)
        return 0;

    // Each binding reads the new value itself, so `value` is not passed on; an id with no case,
    // such as 8 or 9 when there is one headphone output, does nothing beyond this point.
    switch (controlId)
    {
        case 3:
            masterVolume.knob.onValueChange();
            break;
        case 4:
            masterMute.switchBinding.onValueChange();
            break;
        case 5:
            masterDim.switchBinding.onValueChange();
            break;
        case 6:
            headphone1Volume.knob.onValueChange();
            break;
        case 7:
            headphone1Mute.switchBinding.onValueChange();
            break;
        case 8:
            headphone2Volume.knob.onValueChange();
            break;
        case 9:
            headphone2Mute.switchBinding.onValueChange();
            break;
        default:
            break;
    }

    return 0;
}
