#pragma once

#include "ControlFader.h"
#include "ControlKnobSet.h"
#include "ControlTextDisplay.h"
#include "ExProcessor.h"

/** The common part of a channel strip: a processor with the strip's name, format and number
    displays, a fader and the top knob set, whose sections hold the strip's further controls.
    The strip's attributes (track type, type text, colour, format, index) are set at construction;
    each concrete strip binds its controls at the end of its own constructor. Message thread only,
    except the surface callbacks, which only hand values over.
*/
class ExChannel : public ExProcessor
{
public:
    /** An `index` of -1 takes the node's "index"; an empty `name` takes the node's "name". */
    ExChannel (const juce::ValueTree& node, std::shared_ptr<shared::ValueModelService> valueModels,
               const tEuString& format, tTRACK trackType, const tEuString& typeText, unsigned int colour, int index,
               const tEuString& name);

    /** Binds the strip's controls to the params of its nodes. */
    virtual void bindControls() = 0;

    int getIndex() const { return index; }

    /** The section layouts of the top knob set, for its positions 0 to 9. */
    static constexpr const char* layoutIds[] = {
        "Avid.Chan.Inserts", "Avid.Chan.Input", "Avid.Chan.Dynamics", "Avid.Chan.Eq",   "Avid.Chan.AuxSend",
        "Avid.Chan.Pan",     "Avid.Chan.Group", "Avid.Chan.Mix",      "Avid.Chan.HEAT", "Avid.Chan.VI"};

protected:
    /** Binds the fader's travel to "Vol" and its mute key to "Mute" of `node` (direct children). */
    void bindFader (juce::ValueTree node);

    /** A surface change of the fader: travel (0) or mute key (7); other primitives are ignored. */
    void routeFader (unsigned int primitiveId);

    /** An inactive cell of the top set at `position`, showing that position's section. */
    void addBlankTopCell (int position);

    /** A cell named `name` in `set` at `position` with the three texts; null when the set gave
        none. */
    static ControlKnobCell* addCell (ControlKnobSet& set, int position, const tEuString& name, tRING ring,
                                     const tEuString& longText, const tEuString& mediumText,
                                     const tEuString& shortText);

    /** Binds the cell's knob to `param`. */
    void bindKnob (ControlKnobCell& cell, const juce::ValueTree& param);

    /** A surface change of a cell of `set` under the array index `cellIndex`: knob (0), lower key
        (8), or the empty slot (2); a missing cell or binding ignores it. */
    static void routeCell (ControlKnobSet& set, unsigned int cellIndex, unsigned int primitiveId);

    juce::ValueTree node;
    const int index;
    const tEuString persistenceId;
    const tEuString name;

    ControlTextDisplay nameDisplay{L"name", L"Channel Name", this};
    ControlTextDisplay formatDisplay{L"format", L"Channel Format", this};
    ControlTextDisplay numberDisplay{L"number", L"Channel Number", this};
    ControlFader fader{L"fader", L"Fader", this};
    ControlKnobSet top{L"top", L"Top", this};
};
