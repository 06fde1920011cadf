#pragma once

#include "ControlComboBox.h"
#include "ControlKnob.h"
#include "ControlSwitch.h"
#include "ExProcessor.h"
#include "IndexedSoftKeyContainer.h"
#include "SpeakerGroupHelper.h"

/** The flagship's monitor section on the surface: the monitor source selector, one mute key per
    speaker group, the master volume with its mute and dim, and volume and mute of up to two
    headphone outputs. Each control joins the processor only when its param exists. Bound once at
    construction; the speaker groups and the headphone outputs are not followed afterwards.
    Message thread only, except the surface callback, which only hands values over.
*/
class VexaProcessorMonitor : public ExProcessor
{
public:
    /** `outputs` and `routers` are the State's "Outputs" and "Routers"; `state` is not used. */
    VexaProcessorMonitor (const juce::ValueTree& outputs, const juce::ValueTree& routers, const juce::ValueTree& state,
                          std::shared_ptr<shared::ValueModelService> valueModels);

    /** Binds and adds the controls; called once, from the constructor. */
    void bindControls();

    int OnPrimitiveCallback (tEVT event, unsigned int, unsigned int controlId, unsigned int index,
                             unsigned int primitiveId, EuPrimitiveControl* primitive, unsigned short value,
                             void* userData) override;

    /** The speaker groups of the outputs, shared with the key-command processor. */
    SpeakerGroupHelper& getSpeakerGroups() { return speakerGroups; }

private:
    /** The three lengths of a knob's text. */
    struct Texts
    {
        tEuString longText, mediumText, shortText;
    };

    /** Binds `knob` to "Vol" of `output` and shows the texts beside it, when "Vol" is present. */
    void bindVolume (juce::ValueTree output, ControlKnob& knob, unsigned int id, int attr35, const Texts& texts);

    /** Binds `key` with its lamp to the param named `name` in `output`, when present. */
    static void bindKey (juce::ValueTree output, const juce::String& name, ControlSwitch& key, unsigned int id,
                         int attr35);

    juce::ValueTree outputs;
    juce::ValueTree routers;
    SpeakerGroupHelper speakerGroups;

    ControlComboBox inputSelector{L"input_source", L"Input", this};
    IndexedSoftKeyContainer outputKeys{L"output_source", L"Output", this};
    ControlKnob masterVolume{L"master_volume", L"Master Volume", this};
    ControlSwitch masterMute{L"mute", L"Mute", this};
    ControlSwitch masterDim{L"dim", L"Dim", this};
    ControlKnob headphone1Volume{L"headphone_1_volume", L"Headphone 1 Volume", this};
    ControlSwitch headphone1Mute{L"headphone_1_mute", L"Headphone 1 Mute", this};
    ControlKnob headphone2Volume{L"headphone_2_volume", L"Headphone 2 Volume", this};
    ControlSwitch headphone2Mute{L"headphone_2_mute", L"Headphone 2 Mute", this};
};
