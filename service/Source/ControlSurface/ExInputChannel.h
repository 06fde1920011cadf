#pragma once

#include "ControlLed.h"
#include "ControlSwitch.h"
#include "ExChannel.h"

/** An input strip: one channel of the first mix, with the channel's volume, mute, solo and pan,
    its input's gain section, its sends and pans to the further mixes, and its pair's stereo link.
    Sections the device lacks show as inactive cells.
*/
class ExInputChannel : public ExChannel
{
public:
    /** `input` is the "Inputs" child of the channel's index (invalid when there is none), `pair`
        the channel's "Pair", `mixer` the "Mixer" and `groupIndex` the pair's "groupIndex". */
    ExInputChannel (const juce::ValueTree& channel, const juce::ValueTree& input, const juce::ValueTree& pair,
                    const juce::ValueTree& mixer, std::shared_ptr<shared::ValueModelService> valueModels,
                    int groupIndex);

    void bindControls() override;

    /** Routes changes of the fader (5), the solo key (6) and the cells of the knob sets 10 to 13;
        everything else is ignored. */
    int OnPrimitiveCallback (tEVT event, unsigned int, unsigned int controlId, unsigned int index,
                             unsigned int primitiveId, EuPrimitiveControl* primitive, unsigned short value,
                             void* userData) override;

    /** The type text and colour of an input strip, by its pair's "groupIndex". */
    struct Kind
    {
        tEuString typeText;
        unsigned int colour = 0;
    };

    static Kind kindOfGroup (int groupIndex);

private:
    ExInputChannel (const juce::ValueTree& channel, const juce::ValueTree& input, const juce::ValueTree& pair,
                    const juce::ValueTree& mixer, std::shared_ptr<shared::ValueModelService> valueModels,
                    const Kind& kind);

    void bindInputSection();
    void bindSendsAndPans();
    void bindGroupSection();

    /** A cell with the lower key bound to `param`, when the set gives one. */
    ControlKnobCell* addSwitchCell (ControlKnobSet& set, int position, const tEuString& cellName,
                                    const juce::ValueTree& param, const tEuString& longText,
                                    const tEuString& mediumText, const tEuString& shortText);

    juce::ValueTree input, pair, mixer;

    ControlTextDisplay inputName{L"input_name", L"Channel Input Name", this};
    ControlTextDisplay outputName{L"output_name", L"Channel Output Name", this};
    ControlSwitch solo{L"solo", L"Solo", this};
    ControlLed link{L"link", L"Link", this};
    ControlLed phase{L"phase", L"Phase", this};
    ControlKnobSet inputSet{L"input", L"Input", this};
    ControlKnobSet auxSends{L"aux_sends", L"AuxSends", this};
    ControlKnobSet pan{L"pan", L"Pan", this};
    ControlKnobSet group{L"group", L"Group", this};
};
