/*
 * Tests the channel-strip processors published for the mock flagship. They cover each strip's
 * attributes and texts, the control ids and attribute 35, the layout order of the top cell set,
 * and the input, send, pan and link cell sets. Further tests cover a group without a kind, and
 * surface moves that reach device params clamped by their value models. A last test covers the
 * colour given to each further mix. The ChannelStrips helper offsets strip indices past the first
 * two processors and renders primitive tables and cell names as text for comparison.
 */
#include "BridgeFixture.h"

#include "ExBasicChannel.h"
#include "ExInputChannel.h"

#include "EuCon/EuControlKnobCellArray.h"

using namespace corvane::test;
namespace IDs = shared::IDs;

namespace
{
/** The flagship published, with its strips at hand. */
class ChannelStrips : public BridgeFixture
{
protected:
    // The offset of 2 skips the monitor and key-command processors, so strip (0) is processor 2;
    // at() throws past the last strip.
    EuProcessor& strip (size_t index) const { return *publishedProcessors().at (2 + index); }

    /** The long text of entry 0 of a control's primitive. */
    static juce::String textOf (const EuControl* control, unsigned int primitiveId = 0, int length = 0)
    {
        // Distinct placeholders tell a missing control apart from a primitive with no table
        // entries.
        if (control == nullptr)
            return "<no control>";

        auto* primitive = control->findPrimitive (primitiveId);

        // A missing primitive is treated like an empty table.
        const auto table = primitive != nullptr ? primitive->getTable() : std::vector<EuPrimitiveControl::Entry>();

        if (table.empty())
            return "<no text>";

        const auto& entry = table.front();
        // length 0 selects the long text, 1 the medium text and any other value the short text.
        return UnifiedString (length == 0   ? entry.longText
                              : length == 1 ? entry.mediumText
                                            : entry.shortText)
            .toString();
    }

    /** The names of the cells of a strip's knob set, in array-index order. */
    static juce::StringArray cellNames (const EuProcessor& processor, unsigned int setId)
    {
        juce::StringArray names;

        // A missing id, or a control that is not a knob cell array, gives no names; the scan stops
        // at the first null cell.
        if (auto* set = dynamic_cast<EuControlKnobCellArray*> (processor.findControl (setId)))
            for (unsigned int index = 0; set->getCell (index) != nullptr; ++index)
                names.add (UnifiedString (set->getCell (index)->getUserVisibleName()).toString());

        return names;
    }

    static EuControl* cell (const EuProcessor& processor, unsigned int setId, unsigned int index)
    {
        // Null when the set is missing, is not a knob cell array, or has no cell at that index.
        auto* set = dynamic_cast<EuControlKnobCellArray*> (processor.findControl (setId));
        return set != nullptr ? set->getCell (index) : nullptr;
    }
};

TEST_F (ChannelStrips, StripAttributesFollowTheirPairsAndMixes)
{
    publish();

    struct Expected
    {
        size_t strip;
        juce::String name, typeText;
        unsigned int colour;
        int trackType;
        juce::String format;
    };

    // The cases sample each kind at its edges: strips 0 and 1 are microphones, 2 to 17 optical OPT
    // 1 to 16, 18 to 23 DAW 1 to 6, and 24 and 25 the mixes CUE A and CUE B. Inputs are mono with
    // track type 4; mixes are stereo with type 6.
    const Expected cases[] = {
        {0, "Mic 1", "Microphone", 0xff3a3a3a, 4, "Mono"}, {1, "Mic 2", "Microphone", 0xff3a3a3a, 4, "Mono"},
        {2, "OPT 1", "Optical", 0xff1c1c19, 4, "Mono"},    {17, "OPT 16", "Optical", 0xff1c1c19, 4, "Mono"},
        {18, "DAW 1", "DAW", 0xff121212, 4, "Mono"},       {23, "DAW 6", "DAW", 0xff121212, 4, "Mono"},
        {24, "CUE A", "Mix", 0xff0c9a8f, 6, "Stereo"},     {25, "CUE B", "Mix", 0xff6a48b9, 6, "Stereo"},
    };

    for (const auto& expected : cases)
    {
        SCOPED_TRACE (expected.name);
        auto& processor = strip (expected.strip);
        // The persistence id is "channel_" plus the strip index, and control 1 shows the index
        // plus one: strip 17 gives "channel_17" and "18".
        const auto number = juce::String (expected.strip);
        EXPECT_EQ (processor.getPersistenceID(), UnifiedString ("channel_" + number).toEuString());
        // Attributes 17 and 27 hold the same values on every sampled strip.
        EXPECT_EQ (intAttribute (processor, 17), 0);
        EXPECT_EQ (intAttribute (processor, 27), 2);
        EXPECT_EQ (intAttribute (processor, 79), expected.trackType);
        EXPECT_EQ (textAttribute (processor, 44), expected.typeText);
        EXPECT_EQ (intAttribute (processor, 45), (int) expected.colour);
        EXPECT_EQ (textAttribute (processor, 43), expected.format);
        EXPECT_EQ (intAttribute (processor, 47), (int) expected.strip);
        EXPECT_EQ (textOf (processor.findControl (0)), expected.name);
        EXPECT_EQ (textOf (processor.findControl (1)), juce::String (expected.strip + 1));
        EXPECT_EQ (textOf (processor.findControl (2)), expected.format);
    }

    // An input strip shows its kind and where it goes.
    auto* inputName = strip (0).getControls().at (3);
    // Positions 3 and 4 of the control list are input_name and output_name, as the next test's
    // listing shows.
    auto* outputName = strip (0).getControls().at (4);
    EXPECT_EQ (textOf (inputName), "Microphone");
    EXPECT_EQ (textOf (outputName), "Master Mix");
}

TEST_F (ChannelStrips, ControlIdsAndAttribute35FollowTheTable)
{
    publish();

    // Each control is rendered as "persistenceId controlId attribute35", so one string array
    // checks order, ids and attribute 35 together.
    const auto controlsOf = [] (const EuProcessor& processor)
    {
        juce::StringArray controls;

        for (auto* control : processor.getControls())
            controls.add (UnifiedString (control->getPersistenceID()).toString() + " " +
                          juce::String (control->getId()) + " " + juce::String (intAttribute (*control, 35)));

        return controls;
    };

    // List order is not id order: number has id 1 yet comes third. The id pairs 1 and 2 appear
    // twice, on number and input_name and on format and output_name.
    EXPECT_EQ (controlsOf (strip (0)),
               juce::StringArray ({"name 0 1", "format 2 5", "number 1 4", "input_name 1 2", "output_name 2 3",
                                   "fader 5 6", "solo 6 9", "top 9 21", "input 10 25", "phase 8 17", "aux_sends 11 26",
                                   "pan 12 27", "group 13 28", "link 7 20"}));
    // A mix strip has only five controls, with the fader at id 3 and the top set at id 4.
    EXPECT_EQ (controlsOf (strip (24)),
               juce::StringArray ({"name 0 1", "format 2 5", "number 1 4", "fader 3 6", "top 4 21"}));
}

TEST_F (ChannelStrips, TheTopSetHoldsTheSectionsInLayoutOrder)
{
    publish();

    struct Expected
    {
        size_t strip;
        juce::StringArray layouts;
    };

    // Active sections carry no layout id; inactive ones carry theirs.
    const Expected cases[] = {
        {0,
         {"Avid.Chan.Inserts", "<none>", "Avid.Chan.Dynamics", "Avid.Chan.Eq", "<none>", "<none>", "<none>",
          "Avid.Chan.Mix", "Avid.Chan.HEAT", "Avid.Chan.VI"}},
        // DAW 1 has no input of its own: its input section is inactive.
        {18,
         {"Avid.Chan.Inserts", "Avid.Chan.Input", "Avid.Chan.Dynamics", "Avid.Chan.Eq", "<none>", "<none>", "<none>",
          "Avid.Chan.Mix", "Avid.Chan.HEAT", "Avid.Chan.VI"}},
        {24,
         {"Avid.Chan.Inserts", "Avid.Chan.Input", "Avid.Chan.Dynamics", "Avid.Chan.Eq", "Avid.Chan.AuxSend",
          "Avid.Chan.Pan", "Avid.Chan.Group", "Avid.Chan.Mix", "Avid.Chan.HEAT", "Avid.Chan.VI"}},
    };

    for (const auto& expected : cases)
    {
        SCOPED_TRACE (expected.strip);
        // The top set's id depends on the strip kind, 9 on input strips and 4 on mix strips,
        // matching the control listing.
        const auto topId = expected.strip < 24 ? 9u : 4u;
        juce::StringArray layouts;

        for (unsigned int position = 0; position < 10; ++position)
            layouts.add (cell (strip (expected.strip), topId, position) != nullptr
                             ? textAttribute (*cell (strip (expected.strip), topId, position), 88)
                             : "<missing>");

        EXPECT_EQ (layouts, expected.layouts);
    }

    // Positions 1 and 6 carry no layout id on strip 0 yet keep their names.
    EXPECT_EQ (cellNames (strip (0), 9)[1], "Input");
    EXPECT_EQ (cellNames (strip (0), 9)[6], "Link");
    // The DAW strip has no input cell set at all, only an inactive input section in its top set.
    EXPECT_EQ (strip (18).findControl (10), nullptr);
}

TEST_F (ChannelStrips, InputCellsFollowOneAnotherAndSendsGoToEveryFurtherMix)
{
    auto inputs = stateChild (flagship, IDs::Inputs);
    // Removing Gain Boost from the second input before publishing shows that the cells close up
    // with no gap; strip 1 starts at Polarity.
    inputs.getChild (1).removeChild (param (inputs.getChild (1), IDs::gainBoost), nullptr);
    publish();

    EXPECT_EQ (cellNames (strip (0), 10),
               juce::StringArray ({"Gain Boost", "Polarity", "Gain", "Phantom Power", "Instrument Select"}));
    EXPECT_EQ (cellNames (strip (1), 10),
               juce::StringArray ({"Polarity", "Gain", "Phantom Power", "Instrument Select"}));
    // An optical input offers only Gain Boost and Polarity.
    EXPECT_EQ (cellNames (strip (2), 10), juce::StringArray ({"Gain Boost", "Polarity"}));
    // Cell 3 is Phantom Power; primitive 3 holds its medium text "Phantom" and its short text
    // "Phtm".
    EXPECT_EQ (textOf (cell (strip (0), 10, 3), 3, 1), "Phantom");
    EXPECT_EQ (textOf (cell (strip (0), 10, 3), 3, 2), "Phtm");

    // Sends and pans have one cell for Master and one for each further mix, in mix order.
    EXPECT_EQ (cellNames (strip (0), 11), juce::StringArray ({"Master Send", "CUE A Send", "CUE B Send"}));
    EXPECT_EQ (cellNames (strip (0), 12), juce::StringArray ({"Master Pan", "CUE A Pan", "CUE B Pan"}));
    // Send and pan cells label their mix on primitive 3 in long, medium and short forms: "CUE A",
    // "CUEA".
    EXPECT_EQ (textOf (cell (strip (0), 11, 1), 3, 0), "CUE A");
    EXPECT_EQ (textOf (cell (strip (0), 11, 1), 3, 1), "CUEA");
    EXPECT_EQ (textOf (cell (strip (0), 12, 2), 3, 2), "CUEB");
    EXPECT_EQ (cellNames (strip (0), 13), juce::StringArray ({"Stereo Link"}));
}

TEST_F (ChannelStrips, AGroupWithoutAKindGetsNoTypeTextAndNoColour)
{
    auto firstPair = stateChild (flagship, IDs::Mixer).getChild (0).getChildWithName (IDs::Pair);
    // Group index 3 is a group with no kind: the type text comes out empty, the colour 0, and
    // input_name empty.
    firstPair.setProperty (IDs::groupIndex, 3, nullptr);
    publish();

    EXPECT_EQ (textAttribute (strip (0), 44), "");
    EXPECT_EQ (intAttribute (strip (0), 45), 0);
    EXPECT_EQ (textOf (strip (0).getControls().at (3)), "");
}

TEST_F (ChannelStrips, SurfaceMovesReachTheirParamsThroughTheirModels)
{
    publish();
    auto cueA = stateChild (flagship, IDs::Mixer).getChild (1);
    auto cueVolume = param (cueA, IDs::volume);
    auto cueMute = param (cueA, IDs::mute);
    auto gain = param (stateChild (flagship, IDs::Inputs).getChild (0), IDs::gain);
    // Looks up the model by the param's key and returns its clamped value, giving the exact value
    // to wait for.
    const auto constrained = [this] (const juce::ValueTree& p, double value)
    { return (double) bridge->getValueModels()->getValueModel ((int) p[IDs::key])->constrain (value); };

    // The mix-bus fader, clamped by its model, and the mix's mute key.
    ASSERT_TRUE (fromSurface (strip (24), 3, 0, 0, 50.0f,
                              [&] { return (double) cueVolume[IDs::value] == constrained (cueVolume, 50.0); }));
    // 50 lies above the volume model's range, so the written value is clamped below it.
    EXPECT_LT ((double) cueVolume[IDs::value], 50.0);
    // Primitive 7 of the mix fader control (3) is the mix's mute key.
    ASSERT_TRUE (fromSurface (strip (24), 3, 0, 7, 1.0f, [&] { return (int) cueMute[IDs::value] == 1; }));

    // The gain knob of the first input (third cell of its input set).
    ASSERT_TRUE (fromSurface (strip (0), 10, 2, 0, 99.0f,
                              [&] { return (double) gain[IDs::value] == constrained (gain, 99.0); }));

    // Unknown cells, lamps and other events change nothing.
    const auto before = flagship.createCopy();
    // Member 77 does not exist in the input set, so this event has no cell to reach.
    backEnd().changeFromSurface (strip (0), 10, 77, 0, {1.0f});
    // Primitive 8 on the mix fader carries nothing that writes a param.
    backEnd().changeFromSurface (strip (24), 3, 0, 8, {0.0f});
    // Control 7 is the link control; a press on it changes nothing in the tree.
    backEnd().changeFromSurface (strip (0), 7, 0, 0, {1.0f});
    // A callback arriving directly on the processor, with ids matching no control, must be ignored
    // too.
    strip (0).OnPrimitiveCallback (42, 0, 5, 0, 0, nullptr, 1, nullptr);
    backEnd().joinSurface();
    // The loop is pumped for a while after the join so that any queued writes would land before
    // the comparison.
    pumpFor (100);
    // A deep comparison against the snapshot shows that not a single property anywhere in the
    // device changed.
    EXPECT_TRUE (flagship.isEquivalentTo (before));
}

TEST (ChannelStripColours, FurtherMixesBeyondTheSecondShareOneColour)
{
    // Mix index 1 matches CUE A's colour and 2 CUE B's. Indices 3 and above, and -1, all share one
    // colour.
    const std::pair<int, unsigned int> cases[] = {
        {1, 0xff0c9a8f}, {2, 0xff6a48b9}, {3, 0xfff2f2f2}, {9, 0xfff2f2f2}, {-1, 0xfff2f2f2}};

    for (const auto& [mixIndex, colour] : cases)
        EXPECT_EQ (ExBasicChannel::colourOfMix (mixIndex), colour) << mixIndex;
}
} // namespace
