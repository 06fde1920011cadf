// The mixer's channel strips: what the director builds from a pair, the colour line, the mono and
// stereo layouts, the two-stage show and hide of the input controls, and the strip's pixels.

#include "lookandfeel/VexPalette.h"
#include "mixer/ChannelStripDirector.h"
#include "mixer/MonoChannelStrip.h"
#include "mixer/StereoChannelStrip.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::OffscreenRenderer;
using corvane::test::PixelProbe;
using corvane::test::pumpUntil;
using corvane::test::ScopedTheme;
using corvane::test::TestDevice;
using Rect = juce::Rectangle<int>;

/** Pair 0 of mix 0 of the flagship ("Mic 1/Mic 2", two channels on analogue inputs 0 and 1). */
struct StripFixture : ::testing::Test
{
    ScopedTheme theme{VEX::ThemeId::dark};
    TestDevice device;
    juce::ValueTree mix = TestDevice::findIndexed (device.getSection (IDs::Mixer), IDs::Mix, 0);
    juce::ValueTree pair = TestDevice::findIndexed (mix, IDs::Pair, 0);
    juce::ValueTree inputs = device.getSection (IDs::Inputs);

    void setLink (juce::ValueTree& node, const juce::var& value)
    {
        // The value is written as given, bool or text, into the pair's stereoLink parameter.
        node.getChildWithProperty (IDs::name, IDs::stereoLink).setProperty (IDs::value, value, nullptr);
    }

    std::unique_ptr<ChannelStripComponentBuilder> makeStrip (bool stereo)
    {
        setLink (pair, stereo);
        // The director returns every strip for the pair; unlinked there are two, and only the
        // first, for the first channel, is kept.
        auto strips = ChannelStripDirector::makeChannelStrip (pair, device.getService(), 0);
        return std::move (strips.front());
    }

    /** A strip of the given kind with the input controls of inputs 0 (and 1), laid out. */
    std::unique_ptr<ChannelStripComponentBuilder> makeStripWithInputs (bool stereo, int width, int height)
    {
        auto strip = makeStrip (stereo);
        // A mono strip has one slot and a stereo strip two; slot position p gets the input channel
        // with index p.
        for (int position = 0; position < strip->getNumSlots(); ++position)
        {
            auto input = TestDevice::findIndexed (inputs, IDs::Channel, position);
            strip->createAndAddInputControls (input, device.getService(), position);
        }
        strip->setSize (width, height);
        return strip;
    }

    static std::vector<Rect> boundsOf (const std::vector<juce::Component*>& components)
    {
        std::vector<Rect> result;
        for (auto* component : components)
            result.push_back (component->getBounds());
        return result;
    }

    // Meters first, then the fader, matching the order of the expected bounds below.
    static std::vector<juce::Component*> metersAndFader (ChannelStripComponentBuilder& strip)
    {
        std::vector<juce::Component*> result;
        for (auto& meter : strip.getMeters())
            result.push_back (meter.get());
        result.push_back (strip.getFader());
        return result;
    }
};

TEST_F (StripFixture, DirectorBuildsByLink)
{
    struct Case
    {
        const char* name;
        juce::var link; // void: the pair has no link parameter
        bool keepChannels;
        std::vector<int> slotsPerStrip;
    };
    // Without a link parameter a pair counts as unlinked; linked, it still makes one two-slot
    // strip with no channels, while unlinked without channels it makes none.
    const Case cases[] = {
        {"linked", true, true, {2}},
        {"unlinked", false, true, {1, 1}},
        {"no link parameter", {}, true, {1, 1}},
        {"linked without channels", true, false, {2}},
        {"unlinked without channels", false, false, {}},
        // Text reads as the link button reads it.
        {"link as the text no", "no", true, {1, 1}},
        {"link as the text 1", "1", true, {2}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto copy = pair.createCopy();
        // A void link removes the parameter instead of writing it.
        if (c.link.isVoid())
            copy.removeChild (copy.getChildWithProperty (IDs::name, IDs::stereoLink), nullptr);
        else
            setLink (copy, c.link);
        // Only Channel children are removed, from the end so indices stay valid; the link
        // parameter remains.
        if (!c.keepChannels)
            for (int i = copy.getNumChildren(); --i >= 0;)
                if (copy.getChild (i).hasType (IDs::Channel))
                    copy.removeChild (i, nullptr);

        const auto strips = ChannelStripDirector::makeChannelStrip (copy, device.getService(), 0);
        std::vector<int> slots;
        for (auto& strip : strips)
            slots.push_back (strip->getNumSlots());
        EXPECT_EQ (slots, c.slotsPerStrip);

        // Checked only in the linked case without channels.
        if (c.slotsPerStrip == std::vector<int>{2} && !c.keepChannels)
        {
            // Only the label and the two meters.
            EXPECT_EQ (strips[0]->getLabel().getText(), "Mic 1/Mic 2");
            EXPECT_EQ (strips[0]->getMeters().size(), 2u);
            EXPECT_EQ (strips[0]->getFader(), nullptr);
            EXPECT_TRUE (strips[0]->getPans().empty());
            EXPECT_EQ (strips[0]->getSoloButton(), nullptr);
        }
    }
}

TEST_F (StripFixture, StripsCarryTheirChannelsControls)
{
    auto stereo = makeStrip (true);
    // The stereo title comes from the pair, the mono label text from its first channel.
    EXPECT_EQ (stereo->getTitle(), "Mic 1/Mic 2");
    ASSERT_EQ (stereo->getPans().size(), 2u);
    EXPECT_EQ (stereo->getPans()[0]->getTitle(), "Left Pan");
    EXPECT_EQ (stereo->getPans()[1]->getTitle(), "Right Pan");
    ASSERT_EQ (stereo->getMeters().size(), 2u);
    EXPECT_EQ (stereo->getMeters()[1]->getDescription().name, "Right");
    ASSERT_NE (stereo->getFader(), nullptr);
    EXPECT_EQ (stereo->getFader()->getTitle(), "Fader");
    EXPECT_TRUE (stereo->getFader()->isBound());

    auto mono = makeStrip (false);
    EXPECT_EQ (mono->getLabel().getText(), "Mic 1");
    ASSERT_EQ (mono->getPans().size(), 1u);
    EXPECT_EQ (mono->getPans()[0]->getTitle(), "Pan");
    // Mono pans carry a mode of 1 among their component properties.
    EXPECT_EQ ((int) mono->getPans()[0]->getProperties()["mode"], 1);
    EXPECT_EQ (mono->getMeters().size(), 1u);
}

TEST_F (StripFixture, MissingParametersLeaveTheirControlsOut)
{
    // Each parameter is removed in turn from a copy of the first channel, so only its control may
    // be missing, and the meter stays in every case.
    for (const auto& name : {IDs::volume, IDs::pan, IDs::solo, IDs::mute})
    {
        SCOPED_TRACE (name);
        auto channel = pair.getChildWithName (IDs::Channel).createCopy();
        channel.removeChild (channel.getChildWithProperty (IDs::name, name), nullptr);
        auto strip = ChannelStripDirector::makeMonoChannelStrip (channel, device.getService(), 0);

        EXPECT_EQ (strip->getFader() != nullptr, name != IDs::volume);
        EXPECT_EQ (strip->getPans().size(), name == IDs::pan ? 0u : 1u);
        EXPECT_EQ (strip->getSoloButton() != nullptr, name != IDs::solo);
        EXPECT_EQ (strip->getMuteButton() != nullptr, name != IDs::mute);
        EXPECT_EQ (strip->getMeters().size(), 1u);
        strip->setSize (169, 600); // lays out without the missing control
    }
}

TEST_F (StripFixture, ColourLineByMixIndex)
{
    // Indices 0, 1 and 2 pick their own colours; out-of-range 7 and -1 fall back to the daw
    // colour.
    const std::pair<int, int> cases[] = {{0, VEX::channelDawColourId},
                                         {1, VEX::channelMicColourId},
                                         {2, VEX::channelOptColourId},
                                         {7, VEX::channelDawColourId},
                                         {-1, VEX::channelDawColourId}};

    for (const auto& [mixIndex, colourId] : cases)
    {
        SCOPED_TRACE (mixIndex);
        auto strips = ChannelStripDirector::makeChannelStrip (pair, device.getService(), mixIndex);
        EXPECT_TRUE (strips[0]->hasColourLine());
        EXPECT_EQ (strips[0]->getColourLineColour(), theme.getLookAndFeel().findColour (colourId));
    }

    // A channel without a name has no colour line until the look-and-feel changes.
    auto unnamed = pair.getChildWithName (IDs::Channel).createCopy();
    // Without ChannelName the strip draws no line at first; after a look-and-feel change it takes
    // the daw colour, although it was made with index 1.
    unnamed.removeProperty (IDs::ChannelName, nullptr);
    auto strip = ChannelStripDirector::makeMonoChannelStrip (unnamed, device.getService(), 1);
    EXPECT_FALSE (strip->hasColourLine());
    strip->sendLookAndFeelChange();
    EXPECT_EQ (strip->getColourLineColour(), theme.getLookAndFeel().findColour (VEX::channelDawColourId));
}

TEST_F (StripFixture, LayoutsHiddenAndShown)
{
    auto mono = makeStripWithInputs (false, 169, 600);
    // Mono at 169 by 600: label band 0 to 80, source controls 80 to 127, a 110-pixel pan centred
    // at (169 − 110) / 2 rounded down to 29, solo and mute side by side at y 329.
    EXPECT_EQ (mono->getLabel().getBounds(), Rect (0, 0, 169, 80));
    EXPECT_EQ (mono->getSourceControls()[0]->getBounds(), Rect (0, 80, 169, 47));
    EXPECT_EQ (mono->getPans()[0]->getBounds(), Rect (29, 149, 110, 110));
    EXPECT_EQ (mono->getSoloButton()->getBounds(), Rect (24, 329, 47, 47));
    EXPECT_EQ (mono->getMuteButton()->getBounds(), Rect (97, 329, 47, 47));
    // Meters and fader start at y 408 with height 106, so their bottom lies at 514, 86 pixels
    // above the strip's foot.
    EXPECT_EQ (boundsOf (metersAndFader (*mono)), (std::vector<Rect>{{16, 408, 35, 106}, {71, 408, 98, 106}}));

    mono->setInputControlsVisibility (true, false);
    mono->resized();
    // Shown, the input controls fill the bottom 130 pixels from y 470, and meters and fader shrink
    // to 49 pixels, ending at 457.
    EXPECT_EQ (mono->getInputControls()[0]->getBounds(), Rect (0, 470, 169, 130));
    EXPECT_EQ (mono->getInputControls()[0]->getAlpha(), 1.0f);
    EXPECT_EQ (boundsOf (metersAndFader (*mono)), (std::vector<Rect>{{16, 408, 35, 49}, {71, 408, 98, 49}}));

    // Hidden at once, the controls take no clicks meant for the fader that grows over them.
    mono->setInputControlsVisibility (false, false);
    mono->resized();
    EXPECT_FALSE (mono->getInputControls()[0]->isVisible());
    EXPECT_EQ (boundsOf (metersAndFader (*mono)), (std::vector<Rect>{{16, 408, 35, 106}, {71, 408, 98, 106}}));

    auto stereo = makeStripWithInputs (true, 338, 600);
    // Stereo at 338: each pan is centred in its 169-pixel half, the second at 169 + 29 = 198, and
    // solo and mute move in towards the middle.
    EXPECT_EQ (stereo->getPans()[0]->getBounds(), Rect (29, 149, 110, 110));
    EXPECT_EQ (stereo->getPans()[1]->getBounds(), Rect (198, 149, 110, 110));
    EXPECT_EQ (stereo->getSoloButton()->getBounds(), Rect (103, 329, 47, 47));
    EXPECT_EQ (stereo->getMuteButton()->getBounds(), Rect (188, 329, 47, 47));
    // Two 35-pixel meters side by side at 83 and 118, then a 90-pixel fader at 197.
    EXPECT_EQ (boundsOf (metersAndFader (*stereo)),
               (std::vector<Rect>{{83, 408, 35, 106}, {118, 408, 35, 106}, {197, 408, 90, 106}}));
    EXPECT_EQ (stereo->getInputControls()[1]->getGainKnob()->getTitle(), "Right Gain");

    stereo->setInputControlsVisibility (true, false);
    stereo->resized();
    EXPECT_EQ (stereo->getInputControls()[0]->getBounds(), Rect (0, 470, 169, 130));
    EXPECT_EQ (stereo->getInputControls()[1]->getBounds(), Rect (169, 470, 169, 130));
}

TEST_F (StripFixture, TinySizesGiveNoNegativeBounds)
{
    // Zero, one-pixel and sizes smaller than the usual bands, each tried with the controls hidden
    // and shown.
    const std::pair<int, int> sizes[] = {{0, 0}, {10, 600}, {23, 40}, {169, 100}, {338, 200}, {1, 1}};

    for (const bool stereo : {false, true})
    {
        auto strip = makeStripWithInputs (stereo, 169, 600);
        for (const bool shown : {false, true})
        {
            strip->setInputControlsVisibility (shown, false);
            for (const auto& [width, height] : sizes)
            {
                SCOPED_TRACE (juce::String (width) + "x" + juce::String (height) + (shown ? " shown" : " hidden"));
                strip->setSize (width, height);
                // std::function lets the lambda call itself on each child, so the whole subtree is
                // checked.
                std::function<void (juce::Component&)> check = [&] (juce::Component& component)
                {
                    EXPECT_GE (component.getWidth(), 0) << component.getTitle();
                    EXPECT_GE (component.getHeight(), 0) << component.getTitle();
                    for (auto* child : component.getChildren())
                        check (*child);
                };
                check (*strip);
                // Painting at each size must also run through.
                OffscreenRenderer::render (*strip);
            }
        }
    }
}

TEST_F (StripFixture, ShowRunsInTwoStagesAndDropsRequestsMeanwhile)
{
    auto strip = makeStripWithInputs (false, 169, 600);
    auto& controls = *strip->getInputControls()[0];

    // The sequence starts at phase 0, moves on to 1, and the strip reports -1 once it is over.
    strip->setInputControlsVisibility (true, true);
    EXPECT_EQ (strip->getAnimationPhase(), 0);
    strip->setInputControlsVisibility (false, true); // dropped while the sequence runs
    EXPECT_TRUE (strip->getInputControlsVisibility());

    // Second stage: the controls appear in the input band and fade in.
    ASSERT_TRUE (pumpUntil ([&] { return strip->getAnimationPhase() == 1; }));
    EXPECT_TRUE (controls.isVisible());
    EXPECT_EQ (controls.getBounds(), Rect (0, 470, 169, 130));

    ASSERT_TRUE (pumpUntil ([&] { return strip->getAnimationPhase() == -1; }));
    EXPECT_EQ (controls.getAlpha(), 1.0f);
    for (auto* component : metersAndFader (*strip))
    {
        // Shown, meters and fader end 143 pixels above the strip's foot, at 457.
        EXPECT_EQ (component->getBottom(), 600 - 143);
    }

    // Hiding: the controls fade out, then vanish while meters and fader grow back.
    strip->setInputControlsVisibility (false, true);
    // Hiding begins at phase 1, the fade-out, passes to phase 0, where the controls vanish, and
    // ends at -1.
    EXPECT_EQ (strip->getAnimationPhase(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return strip->getAnimationPhase() == 0; }));
    EXPECT_FALSE (controls.isVisible());
    ASSERT_TRUE (pumpUntil ([&] { return strip->getAnimationPhase() == -1; }));
    for (auto* component : metersAndFader (*strip))
    {
        // Hidden, they end 86 pixels above the foot again, at 514.
        EXPECT_EQ (component->getBottom(), 600 - 86);
    }

    strip->resized();
    // A plain layout after the sequence matches the one made without animation.
    EXPECT_EQ (boundsOf (metersAndFader (*strip)), (std::vector<Rect>{{16, 408, 35, 106}, {71, 408, 98, 106}}));
}

TEST_F (StripFixture, ResizeDuringASequenceStopsTheAnimationsWhereTheyStand)
{
    for (const bool showing : {true, false})
    {
        SCOPED_TRACE (showing ? "showing" : "hiding");
        auto strip = makeStripWithInputs (false, 169, 600);
        if (!showing)
        {
            // For the hiding case the controls are first shown without animation.
            strip->setInputControlsVisibility (true, false);
            strip->resized();
        }

        strip->setInputControlsVisibility (showing, true);
        EXPECT_TRUE (strip->isAnimating());
        // A new size in mid-sequence stops the running animations and sets the controls' alpha to
        // its end value: 1 when showing, 0 when hiding.
        strip->setSize (169, 640);
        EXPECT_FALSE (strip->isAnimating());
        EXPECT_EQ (strip->getInputControls()[0]->getAlpha(), showing ? 1.0f : 0.0f);

        // The sequence still ends.
        ASSERT_TRUE (pumpUntil ([&] { return strip->getAnimationPhase() == -1; }));
        // Once the sequence ends, the controls' visibility matches the request.
        EXPECT_EQ (strip->getInputControls()[0]->isVisible(), showing);
    }
}

TEST_F (StripFixture, PaintsBackgroundColourLineAndRules)
{
    for (const auto themeId : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        ScopedTheme scoped (themeId);
        auto& lookAndFeel = scoped.getLookAndFeel();
        // Mix index 1 gives the mic colour line checked below.
        auto strips = ChannelStripDirector::makeChannelStrip (pair, device.getService(), 1);
        auto& strip = *strips[0];
        strip.setSize (169, 600);
        SCOPED_TRACE (ScopedTheme::getName (themeId));

        const PixelProbe probe (OffscreenRenderer::render (strip));
        const auto background = lookAndFeel.findColour (VEX::mixerBackgroundColourId);
        const auto line = lookAndFeel.findColour (VEX::mixerLineColourId);

        // The colour line runs along the top; column 84 is the middle of 169.
        EXPECT_TRUE (PixelProbe::isClose (probe.at (84, 2), lookAndFeel.findColour (VEX::channelMicColourId)));
        EXPECT_TRUE (PixelProbe::isClose (probe.at (160, 140), background));
        // Lines of half a pixel cover half of their pixel row or column.
        EXPECT_TRUE (PixelProbe::isClose (probe.at (84, 295), background.interpolatedWith (line, 0.5f), 3));
        // The rule along the left edge, at column 0, likewise covers half of its pixel.
        EXPECT_TRUE (PixelProbe::isClose (probe.at (0, 300), background.interpolatedWith (line, 0.5f), 3));
        // Some pixels inside the fader's bounds carry the fixed colour 0xffc5c5c5, so the fader
        // was painted.
        EXPECT_GT (probe.count (strip.getFader()->getBounds(), juce::Colour (0xffc5c5c5)), 0);
    }
}
} // namespace
