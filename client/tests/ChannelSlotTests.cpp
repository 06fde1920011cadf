// The mixer column of one input pair: its strips by link state, the relink slide and the deletion
// of the strips it replaces, input channels and meter values handed to the strips, the screen
// reader's view of a scrolled-out slot, and that the slot itself writes nothing.

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "meters/MeterLevels.h"
#include "mixer/ChannelSlot.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using corvane::test::ScopedTheme;
using corvane::test::TestDevice;
using Rect = juce::Rectangle<int>;

/** Counts every property change in a tree, except the ones the test makes itself. */
struct ChangeCounter : juce::ValueTree::Listener
{
    // Copies of a juce::ValueTree share one underlying tree, so this listener sees writes made
    // through any handle; it is added here and removed in the destructor, so it never outlives the
    // counter.
    explicit ChangeCounter (juce::ValueTree treeToWatch)
        : tree (treeToWatch)
    {
        tree.addListener (this);
    }
    ~ChangeCounter() override { tree.removeListener (this); }

    // JUCE calls this for property changes anywhere below the watched tree, so one counter on the
    // device node covers every parameter; changes made while ownChange is set are not counted.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { changes += ownChange ? 0 : 1; }

    juce::ValueTree tree;
    bool ownChange = false;
    int changes = 0;
};

/** Pair 0 of mix 0 of the flagship ("Mic 1/Mic 2" on analogue inputs 0 and 1), unlinked. */
struct SlotFixture : ::testing::Test
{
    // Members are built in declaration order, so the theme exists before any slot is made and the
    // counter, declared last, is created after the trees have been looked up.
    ScopedTheme theme{VEX::ThemeId::dark};
    TestDevice device;
    juce::ValueTree mix = TestDevice::findIndexed (device.getSection (IDs::Mixer), IDs::Mix, 0);
    juce::ValueTree pair = TestDevice::findIndexed (mix, IDs::Pair, 0);
    juce::ValueTree link = TestDevice::findParam (pair, IDs::stereoLink);
    juce::ValueTree inputs = device.getSection (IDs::Inputs);
    // Watches the whole device node; TearDown fails the test if any change arrives that setLink
    // did not make.
    ChangeCounter counter{device.getNode()};

    void setLink (bool on)
    {
        // ScopedValueSetter puts ownChange back when setLink returns, so only this one write is
        // left out of the count.
        const juce::ScopedValueSetter<bool> own (counter.ownChange, true);
        link.setProperty (IDs::value, on, nullptr);
    }

    // The link is set before the slot exists, so the slot starts in that layout with nothing to
    // slide; 338 by 600 gives each mono strip 169 pixels.
    std::unique_ptr<ChannelSlot> makeSlot (bool linked, const juce::ValueTree& inputTree)
    {
        setLink (linked);
        auto slot = std::make_unique<ChannelSlot> (pair, inputTree, device.getService(), 1);
        slot->setSize (338, 600);
        return slot;
    }

    static std::vector<Rect> stripBounds (const std::vector<std::unique_ptr<ChannelStripComponentBuilder>>& strips)
    {
        std::vector<Rect> result;
        for (auto& strip : strips)
            result.push_back (strip->getBounds());
        return result;
    }

    void TearDown() override { EXPECT_EQ (counter.changes, 0) << "the slot wrote into the device tree"; }
};

TEST_F (SlotFixture, LaysOutByLinkState)
{
    for (const bool linked : {true, false})
    {
        SCOPED_TRACE (linked ? "linked" : "unlinked");
        auto slot = makeSlot (linked, inputs);
        // Linked, one strip fills the slot; unlinked, the 338 pixels split into two strips of 169
        // at x 0 and 169.
        const auto expected =
            linked ? std::vector<Rect>{{0, 0, 338, 600}} : std::vector<Rect>{{0, 0, 169, 600}, {169, 0, 169, 600}};
        EXPECT_EQ (stripBounds (slot->getStrips()), expected);
        // The button keeps its place in both states: x 128 plus half its width, 41, gives 169, the
        // middle of the slot.
        EXPECT_EQ (slot->getStereoLinkButton().getBounds(), Rect (128, 279, 82, 32));
        EXPECT_EQ (slot->getStereoLinkButton().getButtonText(), linked ? "STEREO" : "MONO");
        EXPECT_EQ (slot->getTitle(), "Mic 1/Mic 2");
        EXPECT_EQ (slot->getGroupIndex(), 1);
        // The slot was made with group index 1, and its first strip draws the mic colour of the
        // current theme.
        EXPECT_EQ (slot->getStrips()[0]->getColourLineColour(),
                   theme.getLookAndFeel().findColour (VEX::channelMicColourId));
        // The button lies on top of the strips.
        EXPECT_EQ (slot->getChildren().getLast(), &slot->getStereoLinkButton());
    }
}

TEST_F (SlotFixture, LinkingSlidesTheMonoStripsOutAndDeletesThem)
{
    auto slot = makeSlot (false, inputs);
    // Waits until nothing is retired, so the counts below come only from the relink.
    ASSERT_TRUE (pumpUntil ([&] { return slot->getRetiredStrips().empty(); }));

    // The slot reacts within this call: both mono strips are retired and one stereo strip of two
    // slots replaces them before any message is pumped.
    setLink (true);
    ASSERT_EQ (slot->getRetiredStrips().size(), 2u);
    ASSERT_EQ (slot->getStrips().size(), 1u);
    EXPECT_EQ (slot->getStrips()[0]->getNumSlots(), 2);
    EXPECT_EQ (slot->getStrips()[0]->getBounds(), Rect (0, 0, 338, 600));
    EXPECT_EQ (slot->getChildren().getFirst(), slot->getStrips()[0].get()); // beneath the old strips
    EXPECT_TRUE (slot->isSliding());

    // A SafePointer turns null when its component is deleted, so the test can see the deletion
    // without holding dangling pointers.
    juce::Component::SafePointer<juce::Component> left (slot->getRetiredStrips()[0].get());
    juce::Component::SafePointer<juce::Component> right (slot->getRetiredStrips()[1].get());
    ASSERT_TRUE (pumpUntil ([&] { return !slot->isSliding(); }));
    if (left != nullptr && right != nullptr) // the deletion may already have come
    {
        // At the end of the slide the left strip lies just past the left edge at x -169 and the
        // right one just past the right edge at x 338, both wholly outside the slot.
        EXPECT_EQ (left->getBounds(), Rect (-169, 0, 169, 600));
        EXPECT_EQ (right->getBounds(), Rect (338, 0, 169, 600));
    }
    // Leaving the retired list is not enough: both pointers must be null, so the strips were
    // really deleted.
    ASSERT_TRUE (pumpUntil ([&] { return slot->getRetiredStrips().empty(); }));
    EXPECT_EQ (left, nullptr);
    EXPECT_EQ (right, nullptr);
    // With the retired strips gone, the button is again the topmost child.
    EXPECT_EQ (slot->getChildren().getLast(), &slot->getStereoLinkButton());
}

TEST_F (SlotFixture, UnlinkingSlidesTwoMonoStripsInFromBothEdges)
{
    auto slot = makeSlot (true, inputs);
    ASSERT_TRUE (pumpUntil ([&] { return slot->getRetiredStrips().empty(); }));

    setLink (false);
    // Unlinking retires the single stereo strip and places the two new mono strips just outside
    // the slot, at x -169 and 338, from where they slide in to 0 and 169.
    ASSERT_EQ (slot->getRetiredStrips().size(), 1u);
    ASSERT_EQ (slot->getStrips().size(), 2u);
    EXPECT_EQ (stripBounds (slot->getStrips()), (std::vector<Rect>{{-169, 0, 169, 600}, {338, 0, 169, 600}}));

    ASSERT_TRUE (pumpUntil ([&] { return !slot->isSliding(); }));
    EXPECT_EQ (stripBounds (slot->getStrips()), (std::vector<Rect>{{0, 0, 169, 600}, {169, 0, 169, 600}}));
    ASSERT_TRUE (pumpUntil ([&] { return slot->getRetiredStrips().empty(); }));
}

TEST_F (SlotFixture, RelinksInQuickSuccessionDeleteTheFirstRetiredStripsAtOnce)
{
    auto slot = makeSlot (false, inputs);
    ASSERT_TRUE (pumpUntil ([&] { return slot->getRetiredStrips().empty(); }));

    setLink (true);
    // After 50 ms the mono strips are still sliding out and still retired.
    pumpFor (50); // mid-slide
    std::vector<juce::Component::SafePointer<juce::Component>> firstRetired;
    for (auto& strip : slot->getRetiredStrips())
        firstRetired.emplace_back (strip.get());

    // A relink in mid-slide deletes the strips retired by the previous relink within this call, so
    // two slides never stack up.
    setLink (false);
    for (auto& strip : firstRetired)
    {
        EXPECT_EQ (strip, nullptr);
    }
    EXPECT_EQ (slot->getRetiredStrips().size(), 1u); // the stereo strip, sliding under the new ones

    // Relinks every few milliseconds, then quiet.
    for (int i = 0; i < 20; ++i)
    {
        // Even i links and odd i unlinks; the last turn, i 19, unlinks, so the slot must settle on
        // two mono strips.
        setLink (i % 2 == 0);
        pumpFor (3);
    }
    // Both conditions are awaited because strips can stop sliding before their deletion arrives.
    ASSERT_TRUE (pumpUntil ([&] { return slot->getRetiredStrips().empty() && !slot->isSliding(); }));
    EXPECT_EQ (slot->getStrips().size(), 2u);
    EXPECT_EQ (stripBounds (slot->getStrips()), (std::vector<Rect>{{0, 0, 169, 600}, {169, 0, 169, 600}}));
}

TEST_F (SlotFixture, InputChannelsGoToTheStripsInputPositions)
{
    // Three input sets: the full one, one without channel index 1, and one where two channels both
    // claim index 0.
    auto onlyFirst = inputs.createCopy();
    onlyFirst.removeChild (TestDevice::findIndexed (onlyFirst, IDs::Channel, 1), nullptr);
    auto duplicated = inputs.createCopy();
    duplicated.getChild (1).setProperty (IDs::index, 0, nullptr); // two channels with index 0

    struct Case
    {
        const char* name;
        bool linked;
        juce::ValueTree inputTree;
        std::vector<std::vector<juce::String>> gainTitles; // per strip
    };
    // Stereo strips name their gains Left and Right, mono strips just Gain; a position whose input
    // channel is absent gets no input controls, and an invalid input tree gives none at all.
    const Case cases[] = {
        {"stereo", true, inputs, {{"Left Gain", "Right Gain"}}},
        {"mono", false, inputs, {{"Gain"}, {"Gain"}}},
        {"stereo, only a", true, onlyFirst, {{"Left Gain"}}},
        {"mono, only a", false, onlyFirst, {{"Gain"}, {}}},
        {"stereo, index a twice", true, duplicated, {{"Left Gain"}}},
        {"no inputs", true, juce::ValueTree(), {{}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto slot = makeSlot (c.linked, c.inputTree);
        std::vector<std::vector<juce::String>> titles;
        for (auto& strip : slot->getStrips())
        {
            titles.emplace_back();
            for (auto& controls : strip->getInputControls())
                titles.back().push_back (controls->getGainKnob()->getTitle());
            // Each input control comes with a source control, so in every case the two lists match
            // in length.
            EXPECT_EQ (strip->getSourceControls().size(), strip->getInputControls().size());
        }
        EXPECT_EQ (titles, c.gainTitles);
    }
}

TEST_F (SlotFixture, MeterValuesLeftToTheFirstMeterRightToTheRest)
{
    struct Case
    {
        bool linked;
        juce::var left, right;
        double first, second;
    };
    // 65535 reads as 0 dB and 0 as the floor of -128 dB; unlinked, the left value goes to the
    // first mono strip's meter and the right to the second.
    const Case cases[] = {
        {true, 65535, 0, 0.0, -128.0},
        {false, 65535, 0, 0.0, -128.0},
        {true, "65535", juce::var(), -128.0, -128.0}, // text counts as silence
        {false, 6554, 65535, MeterLevels::rawToDecibels (6554), 0.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.linked ? "stereo " : "mono ") + c.left.toString());
        auto slot = makeSlot (c.linked, inputs);
        slot->setMeterValue (c.left, c.right);
        std::vector<double> targets;
        for (auto& strip : slot->getStrips())
            for (auto& meter : strip->getMeters())
                targets.push_back (meter->getTargetLevel());
        // Meters are gathered strip by strip, so both layouts yield the same two targets in left,
        // right order.
        EXPECT_EQ (targets, (std::vector<double>{c.first, c.second}));
    }
}

TEST_F (SlotFixture, InputControlsFlagReachesStripsAndStripsOfARelink)
{
    auto slot = makeSlot (false, inputs);
    // With false as the second argument the flag takes effect at once, without the animated
    // sequence.
    slot->setInputControlsVisibility (true, false);
    EXPECT_TRUE (slot->getInputControlsVisibility());
    for (auto& strip : slot->getStrips())
    {
        EXPECT_TRUE (strip->getInputControlsVisibility());
    }

    // The relink builds a new stereo strip, which must carry the flag over.
    setLink (true);
    ASSERT_EQ (slot->getStrips().size(), 1u);
    EXPECT_TRUE (slot->getStrips()[0]->getInputControlsVisibility());
    // Its second input controls take the right half of the bottom band: x 169, and y 470 plus 130
    // reaches the slot's height of 600.
    EXPECT_EQ (slot->getStrips()[0]->getInputControls()[1]->getBounds(), Rect (169, 470, 169, 130));
}

TEST_F (SlotFixture, PairWithoutLinkOrChannels)
{
    auto bare = pair.createCopy();
    // Without a stereoLink parameter the slot builds two mono strips, yet its button caption reads
    // STEREO.
    bare.removeChild (bare.getChildWithProperty (IDs::name, IDs::stereoLink), nullptr);
    ChannelSlot withoutLink (bare, inputs, device.getService(), 0);
    EXPECT_EQ (withoutLink.getStrips().size(), 2u);
    EXPECT_EQ (withoutLink.getStereoLinkButton().getButtonText(), "STEREO");

    // Removed from the end so the indices still to be removed stay valid.
    for (int i = bare.getNumChildren(); --i >= 0;)
        bare.removeChild (i, nullptr);
    // With no children left the slot builds no strips, and still has to take a size and meter
    // values without failing.
    ChannelSlot empty (bare, inputs, device.getService(), 0);
    empty.setSize (338, 600);
    empty.setMeterValue (65535, 65535);
    EXPECT_TRUE (empty.getStrips().empty());
}

TEST_F (SlotFixture, OffscreenSlotStaysReachableAndFocusCentresIt)
{
    juce::Viewport viewport;
    juce::Component content;
    std::vector<std::unique_ptr<ChannelSlot>> slots;
    for (int i = 0; i < 6; ++i)
    {
        // Six slots of 338 pixels in a row, seen through a viewport only 400 wide, so most lie out
        // of view.
        slots.push_back (std::make_unique<ChannelSlot> (pair, inputs, device.getService(), 0));
        slots.back()->setBounds (i * 338, 0, 338, 600);
        content.addAndMakeVisible (*slots.back());
    }
    content.setSize (6 * 338, 600);
    // false: the viewport does not own the content, which lives on the stack here.
    viewport.setViewedComponent (&content, false);
    viewport.setSize (400, 600);

    // Made directly: JUCE hands out handlers only for components on the desktop.
    auto handler = slots[3]->createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::group);
    // A scrolled-out slot still counts as reachable, so a screen reader can move to it.
    EXPECT_TRUE (handler->getCurrentState().isAccessibleOffscreen());
    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::focus));
    // Focus centres slot 3: its middle, 3 × 338 + 169 = 1183, minus half the viewport, 200, gives
    // a view position of 983.
    EXPECT_EQ (viewport.getViewPosition(), juce::Point<int> (3 * 338 + 169 - 200, 0));

    // Outside a viewport the action does nothing.
    ChannelSlot alone (pair, inputs, device.getService(), 0);
    // The result is not checked; the call only has to run with no viewport above the slot.
    alone.createAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::focus);
    slots.clear();
}
} // namespace

namespace
{
TEST (ChannelSlotColours, StereoLinkCaptionReadableInBothThemes)
{
    for (const auto themeId : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        SCOPED_TRACE (ScopedTheme::getName (themeId));
        ScopedTheme theme (themeId);
        ChannelSlot slot;
        auto& button = slot.getStereoLinkButton();
        // A default-constructed slot takes its button fill from the theme, the same colour off and
        // on, so toggling leaves the fill unchanged.
        const auto fill = theme.getLookAndFeel().findColour (VEX::channelSlotButtonColourId);
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), fill);
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), fill);
        EXPECT_EQ (button.getTitle(), "Stereo Link");
        for (const auto id : {juce::TextButton::textColourOffId, juce::TextButton::textColourOnId})
        {
            const auto text = button.findColour (id);
            // 4.5:1 is the WCAG minimum contrast for normal text.
            EXPECT_GE (ColourContrast::ratio (text, fill), 4.5);
            // Where the fixed text colour 0xFFF1F1F1 reaches that ratio on this fill, the button
            // must use exactly it; otherwise only the ratio is required.
            if (ColourContrast::ratio (juce::Colour (0xFFF1F1F1u), fill) >= 4.5)
            {
                EXPECT_EQ (text.getARGB(), 0xFFF1F1F1u);
            }
        }
    }
}
} // namespace
