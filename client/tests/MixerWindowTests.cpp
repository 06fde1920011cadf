// The mixer component and window: the three columns, the width asked for when groups change (and
// whether animated), the window's resize within its display and its maximum width over time, the
// command "Show/Hide channel input controls" with its key and menu item, the order in which a
// mixer is handed on, a device without a mixer, strips and mixes that go while the user holds one
// of their sliders, and the colours of the columns in both themes.

#include "MixerPartFixture.h"

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "mixer/MixContentComponent.h"
#include "mixer/MixHeaderComponent.h"
#include "mixer/MixerWindow.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/gui/FixedDisplays.h"
#include "testing/gui/InputDriver.h"
#include "testing/gui/MeterFeeder.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"
#include "widgets/ParameterSlider.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::clickNow;
using corvane::test::PixelProbe;
using corvane::test::ScopedTheme;
using corvane::test::TestDevice;
using Rect = juce::Rectangle<int>;

// Gives each mixer test a meter client on a network controller of its own named "mixer", so the
// listener counts read in these tests start from the mixers made here.
struct MixerFixture : corvane::test::MeteredMixerPartFixture
{
    MixerFixture()
        : MeteredMixerPartFixture ("mixer")
    {
    }

    // Hands a test device to the mixer in one fixed order: first the mixer with its inputs, then
    // the outputs, then the master input. The master input comes from the room correction section,
    // not the inputs. Every test that rebuilds a mixer goes through this helper, so they all see
    // the same order.
    void feed (MixerComponent& mixer, TestDevice& from)
    {
        auto outputs = from.getSection (IDs::Outputs);
        auto masterInput = from.getSection (IDs::RoomCorrection).getChildWithName (IDs::MasterInput);
        mixer.setMixer (from.getSection (IDs::Mixer), from.getSection (IDs::Inputs), from.getService());
        mixer.setOutputs (outputs, from.getService());
        mixer.setMonitorInput (masterInput, from.getService());
    }

    // The manager's commandTargets map shows which component each command is routed to; the tests
    // read it to check registration and that it is removed on destruction.
    ComponentCommandManager commands;
};

TEST_F (MixerFixture, ColumnsAndTheWidthAskedForWhenGroupsChange)
{
    // The component takes the command manager and registers command 7 with it while it is alive.
    MixerComponent mixer (meterClient, &commands);
    mixer.setSize (1800, 750);
    feed (mixer, device);

    // The strips of mix 0 are there before the list reported it.
    EXPECT_EQ (mixer.getContainer().getSlots().size(), 12u);
    // At 1800 wide the two right columns are 385 each, so 770 in all: monitoring is 1415 to 1800,
    // the mix list 1030 to 1415, and the strips' viewport gets the 1030 left over.
    EXPECT_EQ (mixer.getMonitoring().getBounds(), Rect (1415, 0, 385, 750));
    EXPECT_EQ (mixer.getMixList().getBounds(), Rect (1030, 0, 385, 750));
    EXPECT_EQ (mixer.getViewport().getBounds(), Rect (0, 0, 1030, 750));
    // 12 slots of 338 make 4056, far wider than the 1030 viewport, so the strips overflow and
    // scroll.
    EXPECT_EQ (mixer.getContainer().getBounds(), Rect (0, 0, 12 * 338, 750));

    // Records each width request with its animate flag, in the order the component makes them.
    std::vector<std::pair<int, bool>> requests;
    mixer.onWidthRequest = [&] (int width, bool animate) { requests.emplace_back (width, animate); };

    // Overflowing before and after: not animated. Fitting after, or before: animated.
    clickNow (mixer.getMonitoring().getOptEye());
    // From the slot counts: hiding OPT leaves 4 slots, so OPT has 8. Hiding DAW as well leaves 1,
    // so DAW has 3.
    clickNow (mixer.getMonitoring().getDawEye());
    clickNow (mixer.getMonitoring().getDawEye());
    // Each request is the slots' width plus 770. First, 12 to 4 slots: 1352 still overflows 1030,
    // so not animated. Then 4 to 1: 338 fits, so animated. Then 1 back to 4: it fitted before, so
    // animated.
    EXPECT_EQ (requests,
               (std::vector<std::pair<int, bool>>{{4 * 338 + 770, false}, {338 + 770, true}, {4 * 338 + 770, true}}));
    // With OPT still hidden and DAW shown again, the container holds 4 slots.
    EXPECT_EQ (mixer.getContainer().getWidth(), 4 * 338);

    // Another mix keeps the groups.
    mixer.getContainer().mixSelected (2);
    // Selecting mix 2 rebuilds the strips for that mix but keeps OPT hidden, so the width stays at
    // 4 slots.
    EXPECT_EQ (mixer.getContainer().getTotalWidth(), 4 * 338);
}

TEST_F (MixerFixture, CommandSevenAndItsRegistrationGoWithTheComponent)
{
    {
        MixerComponent mixer (meterClient, &commands);
        feed (mixer, device);
        // Registration happens when the component is made, before any command is invoked.
        EXPECT_EQ (commands.commandTargets.at (7), &mixer);

        juce::Array<juce::CommandID> ids;
        mixer.getAllCommands (ids);
        // Command 7 is the only command the mixer offers.
        EXPECT_EQ (ids, juce::Array<juce::CommandID> ({7}));

        juce::ApplicationCommandInfo info (0);
        mixer.getCommandInfo (7, info);
        EXPECT_EQ (info.shortName, "Show/Hide channel input controls");
        EXPECT_EQ (info.description, "Show/Hide channel input controls.");
        EXPECT_EQ (info.categoryName, "Gui");
        EXPECT_EQ (info.flags, 0);
        ASSERT_EQ (info.defaultKeypresses.size(), 1);
        // The default key is command plus '5'; the window test looks up this same key in the
        // application's key mappings.
        EXPECT_EQ (info.defaultKeypresses[0], juce::KeyPress ('5', juce::ModifierKeys::commandModifier, 0));

        // perform answers true only for command 7; any other id, such as 8, is refused with false.
        EXPECT_TRUE (mixer.perform (juce::ApplicationCommandTarget::InvocationInfo (7)));
        EXPECT_FALSE (mixer.perform (juce::ApplicationCommandTarget::InvocationInfo (8)));

        // A single perform of command 7 leaves the input controls of every slot visible.
        for (auto& slot : mixer.getContainer().getSlots())
            EXPECT_TRUE (slot->getInputControlsVisibility());
    }

    // Destroying the component at the end of the scope removes its entry, so no dangling target
    // stays in the map.
    EXPECT_TRUE (commands.commandTargets.empty());
}

TEST_F (MixerFixture, BackgroundsOfTheColumnsInBothThemes)
{
    for (const auto themeId : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        SCOPED_TRACE (ScopedTheme::getName (themeId));
        // A fresh theme is put in force before each mixer is built, so its colours come from that
        // theme.
        useTheme (themeId);
        MixerComponent mixer (meterClient, &commands);
        mixer.setSize (1800, 750);
        feed (mixer, device);

        // Every group hidden: the strip area shows the mixer's own background.
        for (auto* eye : {&mixer.getMonitoring().getMicEye(), &mixer.getMonitoring().getOptEye(),
                          &mixer.getMonitoring().getDawEye()})
            clickNow (*eye);

        // The mixer is rendered offscreen, so the probe reads real pixels without a visible
        // window.
        const PixelProbe probe (corvane::test::OffscreenRenderer::render (mixer));
        auto& lookAndFeel = theme->getLookAndFeel();
        // The point 500, 300 lies in the strip viewport (0 to 1030). With every group hidden there
        // is no strip there, only the mixer background.
        EXPECT_TRUE (PixelProbe::isClose (probe.at (500, 300), lookAndFeel.findColour (VEX::mixerBackgroundColourId)));
        // Both points sit 40 pixels into the mix list column, which starts at 1030; the two
        // heights fall on parts drawn in different colours.
        EXPECT_TRUE (
            PixelProbe::isClose (probe.at (1030 + 40, 555), lookAndFeel.findColour (VEX::mixHeaderBackgroundColourId)));
        EXPECT_TRUE (PixelProbe::isClose (probe.at (1030 + 40, 200),
                                          lookAndFeel.findColour (VEX::meterTimeLineBackgroundColourId)));
        // The monitoring column starts at 1415; 5 pixels in, it shows the same background as the
        // mix headers.
        EXPECT_TRUE (
            PixelProbe::isClose (probe.at (1415 + 5, 400), lookAndFeel.findColour (VEX::mixHeaderBackgroundColourId)));
    }
}

TEST_F (MixerFixture, EveryCaptionReadsOnItsBackgroundInBothThemes)
{
    for (const auto themeId : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        SCOPED_TRACE (ScopedTheme::getName (themeId));
        useTheme (themeId);
        MixerComponent mixer (meterClient, &commands);
        feed (mixer, device);

        // Requires a contrast ratio of at least 4.5 between text and background. The name and
        // title are streamed out so a failure shows which caption it was.
        auto expectReadable = [] (juce::Component& component, int textId, juce::Colour background)
        {
            EXPECT_GE (ColourContrast::ratio (component.findColour (textId), background), 4.5)
                << component.getName() << " " << component.getTitle();
        };
        // Checks a button in both states, each text colour against its own fill: the off text on
        // the off fill and the on text on the on fill.
        auto expectButtonReadable = [&] (juce::TextButton& button)
        {
            expectReadable (button, juce::TextButton::textColourOffId,
                            button.findColour (juce::TextButton::buttonColourId));
            expectReadable (button, juce::TextButton::textColourOnId,
                            button.findColour (juce::TextButton::buttonOnColourId));
        };

        auto& monitoring = mixer.getMonitoring();
        const auto monitoringBackground = monitoring.findColour (VEX::mixHeaderBackgroundColourId);

        // Only children that are Labels are checked here; the buttons are checked through the list
        // below.
        for (auto* child : monitoring.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                expectReadable (*label, juce::Label::textColourId, monitoringBackground);

        for (auto* button :
             std::initializer_list<juce::TextButton*>{&monitoring.getMuteButton(), &monitoring.getDimButton(),
                                                      &monitoring.getPolarityButton(), &monitoring.getMonoButton()})
            expectButtonReadable (*button);

        for (int i = 0; i < mixer.getMixList().getNumPanels(); ++i)
        {
            auto& header = *dynamic_cast<MixHeaderComponent*> (mixer.getMixList().getHeader (i));
            auto& content = *dynamic_cast<MixContentComponent*> (mixer.getMixList().getPanel (i));
            // The const_cast is there only to match the lambda's non-const parameter; it reads a
            // colour and changes nothing.
            expectReadable (const_cast<juce::Label&> (header.getNameLabel()), juce::Label::textColourId,
                            header.findColour (VEX::mixHeaderBackgroundColourId));

            for (auto* label : {&content.getMixLabel(), &content.getTypeLabel(), &content.getVolumeLabel()})
                expectReadable (const_cast<juce::Label&> (*label), juce::Label::textColourId,
                                content.findColour (VEX::meterTimeLineBackgroundColourId));

            // Mix 0 has no mute of its own, so only the other mixes have mute buttons to check.
            if (i > 0)
            {
                expectButtonReadable (header.getMuteButton());
                expectButtonReadable (content.getMuteButton());
            }
        }
    }
}

/** A window on a fake 1920 x 1080 display with a frame of 4 pixels left and right. */
struct MixerWindowTest : MixerFixture
{
    // The 4 pixels on the left and 4 on the right add 8 to every maximum width in the tests below.
    MixerWindowTest() { layout.setFrame ({20, 4, 4, 4}); }

    // Restores a window from a saved state at the given x with y 100 and height 800, then hands it
    // the test device.
    std::unique_ptr<MixerWindow> makeWindow (int x, int width)
    {
        juce::ValueTree state ("MixerWindow");
        state.setProperty ("windowX", x, nullptr)
            .setProperty ("windowY", 100, nullptr)
            .setProperty ("windowWidth", width, nullptr)
            .setProperty ("windowHeight", 800, nullptr);
        // The window is given an empty callback and the fixture's own command manager, so key
        // mappings and invocations can be checked there.
        auto window = std::make_unique<MixerWindow> (
            state, [] {}, &applicationCommands, meterClient);
        feed (*window->getMixerComponent(), device);
        return window;
    }

    /** What the window shows in the message right after a click's own: read there, the answer
        does not depend on how far the resize animation got while the test waited. */
    struct AfterClick
    {
        bool resizing = false;
        int maximumWidth = 0, constrainerMaximumWidth = 0, width = 0;
    };

    static AfterClick click (MixerWindow& window, ExtendedDrawableButton& eye)
    {
        eye.triggerClick();
        // The result lives in a shared pointer because the posted lambda can outlive this call if
        // the pump gives up; the lambda keeps its own share.
        auto read = std::make_shared<std::optional<AfterClick>>();
        juce::MessageManager::callAsync (
            [&window, read]
            {
                *read = AfterClick{window.isResizing(), window.getMaximumWidth(), window.getConstrainerMaximumWidth(),
                                   window.getWidth()};
            });
        EXPECT_TRUE (corvane::test::pumpUntil ([&] { return read->has_value(); }));
        // If the pump timed out, value_or hands back a zeroed result, so the test fails on its
        // checks instead of throwing.
        return read->value_or (AfterClick{});
    }

    corvane::test::FixedDisplays layout{corvane::test::FixedDisplays::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};
    juce::ApplicationCommandManager applicationCommands;
};

TEST_F (MixerWindowTest, GrowsAndShrinksWithinItsDisplayAndItsMaximumFollows)
{
    // 100 plus 1600 stays inside the 1920 display, so the saved bounds are kept unchanged.
    auto window = makeWindow (100, 1600);
    ASSERT_EQ (window->getBounds(), Rect (100, 100, 1600, 800));
    auto& monitoring = window->getMixerComponent()->getMonitoring();
    EXPECT_EQ (window->getMaximumWidth(), -1);

    // OPT hidden: the strips still overflow, so only the maximum changes, at once.
    auto afterClick = click (*window, monitoring.getOptEye());
    EXPECT_FALSE (afterClick.resizing);
    // 4 × 338 + 770 + 8 = 2130. That is still above the current 1600, so the width stays and only
    // the limit moves.
    EXPECT_EQ (afterClick.maximumWidth, 4 * 338 + 770 + 8);
    EXPECT_EQ (afterClick.constrainerMaximumWidth, 4 * 338 + 770 + 8);
    EXPECT_EQ (afterClick.width, 1600);

    // DAW hidden: the one slot fits, the window shrinks; the smaller maximum waits for the end.
    afterClick = click (*window, monitoring.getDawEye());
    EXPECT_TRUE (afterClick.resizing);
    // The reported maximum drops to 1116 at once, while the constrainer keeps 2130 until the
    // shrink ends.
    EXPECT_EQ (afterClick.maximumWidth, 338 + 770 + 8);
    EXPECT_EQ (afterClick.constrainerMaximumWidth, 4 * 338 + 770 + 8);
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return window->getConstrainerMaximumWidth() == 338 + 770 + 8; }));
    EXPECT_FALSE (window->isResizing());
    // The width reached is 1108, the request without the frame's 8.
    EXPECT_EQ (window->getWidth(), 338 + 770);

    // OPT shown again: the maximum rises at once, the window grows only to the display's edge.
    afterClick = click (*window, monitoring.getOptEye());
    // Showing OPT brings back its 8 slots on top of the 1 left, so 9 × 338 + 770 + 8 = 3820.
    EXPECT_EQ (afterClick.constrainerMaximumWidth, 9 * 338 + 770 + 8);
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !window->isResizing(); }));
    // 3820 does not fit, so the window stops at the display's right edge: 1920 − 100 = 1820.
    EXPECT_EQ (window->getBounds(), Rect (100, 100, 1920 - 100, 800));
    EXPECT_EQ (window->getConstrainerMaximumWidth(), 9 * 338 + 770 + 8);
}

TEST_F (MixerWindowTest, RequestsBeyondTheDisplayOrBelowZeroAreClipped)
{
    // The window starts at x 1800, so at most 120 pixels remain before the display's edge.
    auto window = makeWindow (1800, 800);
    window->requestWidth (5000, true);
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !window->isResizing(); }));
    // The width is clipped to the 120 left on the display, but the maximum keeps the full request
    // plus the frame: 5000 + 8.
    EXPECT_EQ (window->getWidth(), 120);
    EXPECT_EQ (window->getMaximumWidth(), 5008);

    window->requestWidth (-50, false);
    // A negative request counts as zero, so only the frame's 8 remain as the maximum.
    EXPECT_EQ (window->getMaximumWidth(), 8);
    window->requestWidth (-50, true);
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !window->isResizing(); }));
    EXPECT_GE (window->getWidth(), 0);
}

TEST_F (MixerWindowTest, CommandKeyAndNavigationMenu)
{
    auto window = makeWindow (100, 1600);
    // The window registers the mixer's command with the application manager, so Cmd+5 resolves to
    // 7 there.
    EXPECT_EQ (
        applicationCommands.getKeyMappings()->findCommandForKeyPress ({'5', juce::ModifierKeys::commandModifier, 0}),
        7);
    EXPECT_EQ (window->commandTargets.at (7), window->getMixerComponent());

    // The menu name is matched without regard to case: both spellings of "Navigation" yield the
    // item, while other menus stay empty.
    for (const auto& name : {"Navigation", "NAVIGATION", "File", "Window"})
    {
        juce::PopupMenu menu;
        window->getMenuBarItems (name, menu);
        juce::PopupMenu::MenuItemIterator items (menu);
        // next() is false on an empty menu, so hasItem tells whether the menu got any entry.
        const bool hasItem = items.next();
        EXPECT_EQ (hasItem, juce::String (name).equalsIgnoreCase ("navigation")) << name;

        if (hasItem)
        {
            EXPECT_EQ (items.getItem().itemID, 7);
            EXPECT_EQ (items.getItem().text, "Show/Hide channel input controls");
        }
    }

    // Invoking through the application manager reaches the mixer component that the window
    // registered.
    EXPECT_TRUE (applicationCommands.invokeDirectly (7, false));
    for (auto& slot : window->getMixerComponent()->getContainer().getSlots())
        EXPECT_TRUE (slot->getInputControlsVisibility());
}

TEST_F (MixerWindowTest, ClosingTheWindowLeavesNoMeterListenerBehind)
{
    auto window = makeWindow (100, 1600);
    ASSERT_FALSE (window->getMixerComponent()->getContainer().getSlots().empty());
    ASSERT_GT (meterClient.getNumListeners(), 0);

    // Destroying the window takes every meter listener of its mixer with it.
    window.reset();
    EXPECT_EQ (meterClient.getNumListeners(), 0);

    // The device keeps sending the closed mixer's inputs and masters: nobody is there to take them.
    corvane::test::MeterFeeder feeder (controller);
    // No check follows. The send of a full-scale frame must simply go through with no listener
    // left to receive it.
    feeder.send (7001, 1, corvane::test::MeterFeeder::uniformFrame ({16, 16, 24, 6}, 65535));
}

TEST_F (MixerWindowTest, ADeviceWithoutAMixerEmptiesStripsAndList)
{
    auto window = makeWindow (100, 1600);
    auto& mixer = *window->getMixerComponent();
    ASSERT_EQ (mixer.getMixList().getNumPanels(), 3);

    // Outputs under a State without a Mixer.
    TestDevice withoutMixer (corvane::test::DeviceTreeBuilder::Model::flagship,
                             corvane::test::DeviceTreeOptions().without (IDs::Mixer));
    auto outputs = withoutMixer.getSection (IDs::Outputs);
    // Only outputs are handed on, and their state has no mixer. That empties the strips and the
    // list but still binds the monitoring speaker volume to the outputs.
    window->setOutputs (outputs, withoutMixer.getService());
    EXPECT_TRUE (mixer.getContainer().getSlots().empty());
    EXPECT_EQ (mixer.getMixList().getNumPanels(), 0);
    EXPECT_TRUE (mixer.getMonitoring().getSpeakerVolume().isBound());
    EXPECT_EQ (meterClient.getNumListeners(), 0);

    // Back, then an invalid mixer.
    feed (mixer, device);
    EXPECT_EQ (mixer.getMixList().getNumPanels(), 3);
    // Invalid mixer and input trees empty the mixer just as a missing mixer does.
    window->setMixer ({}, {}, device.getService());
    EXPECT_TRUE (mixer.getContainer().getSlots().empty());
    EXPECT_EQ (mixer.getMixList().getNumPanels(), 0);
}
TEST_F (MixerWindowTest, StripsAndMixesThatGoWhileTheUserHoldsOneOfTheirSlidersLeaveNothingBehind)
{
    // The user holds a fader or a mix's volume when the device's mixer is handed on again (the
    // service came back) or goes (the device left): the strips and mixes are rebuilt with the
    // slider held. Nothing of a slider that is gone may run after it, least of all its resync
    // timer 250 ms after the drag's end, which would fire into freed memory.
    TestDevice withoutMixer (corvane::test::DeviceTreeBuilder::Model::flagship,
                             corvane::test::DeviceTreeOptions().without (IDs::Mixer));

    // A strip's fader, and the volume of a cue mix, which a click on its header opens.
    using Driver = corvane::test::InputDriver;
    // Two ways to reach a slider to hold: the first strip's fader, and the volume knob of mix 1
    // once its face is open.
    const std::function<ParameterSlider*(MixerComponent&, Driver&)> held[] = {
        [] (MixerComponent& mixer, Driver&)
        { return mixer.getContainer().getSlots().front()->getStrips().front()->getFader(); },
        [] (MixerComponent& mixer, Driver& input)
        {
            auto& list = mixer.getMixList();
            input.click (*list.getHeader (1), {20.0f, 10.0f});
            // The test waits for both the expansion and the end of the slide, so the knob is
            // showing at its final bounds before it is pressed.
            EXPECT_TRUE (
                corvane::test::pumpUntil ([&] { return list.getExpandedIndex() == 1 && !list.isAnimating(); }));
            return &dynamic_cast<MixContentComponent&> (*list.getPanel (1)).getVolumeKnob();
        }};
    // Two ways the held slider can go: the same mixer handed on again, or outputs whose state has
    // no mixer.
    const std::pair<const char*, std::function<void (MixerWindow&)>> departures[] = {
        {"the mixer handed on again", [&] (MixerWindow& window) { feed (*window.getMixerComponent(), device); }},
        {"a state without a mixer", [&] (MixerWindow& window)
         {
             auto outputs = withoutMixer.getSection (IDs::Outputs);
             window.setOutputs (outputs, withoutMixer.getService());
         }}};

    for (const auto& [departure, depart] : departures)
    {
        for (size_t which = 0; which < std::size (held); ++which)
        {
            SCOPED_TRACE (juce::String (departure) + ", slider " + juce::String ((int) which));
            // Every combination gets a fresh window, so no slider from an earlier round is still
            // around.
            auto window = makeWindow (100, 1600);
            // The window must be visible for the slider to count as showing and to receive the
            // driver's mouse events.
            window->setVisible (true);
            auto& mixer = *window->getMixerComponent();
            ASSERT_FALSE (mixer.getContainer().getSlots().empty());
            ASSERT_GT (mixer.getMixList().getNumPanels(), 1);
            Driver input (*window);
            auto& slider = *held[which](mixer, input);
            ASSERT_TRUE (slider.isShowing());
            ASSERT_TRUE (slider.isBound());

            const auto thumb = Driver::centreOf (slider);
            input.press (slider, thumb);
            input.dragTo (slider, thumb.translated (0.0f, 20.0f));
            // A thumb index of zero or more shows that the drag is really in progress before the
            // mixer is rebuilt.
            ASSERT_GE (slider.getThumbBeingDragged(), 0);

            // The SafePointer turns null when the slider is deleted, which proves the rebuild
            // removed it during the drag.
            const juce::Component::SafePointer<juce::Component> gone (&slider);
            depart (*window);
            ASSERT_TRUE (gone == nullptr);

            // The pump runs past the resync delay, so any timer the deleted slider left behind
            // would have fired by now.
            EXPECT_TRUE (corvane::test::pumpPastDelay (ParameterSlider::resyncDelayMs));
            // The release goes to the window, since the slider is gone; it ends the mouse drag
            // before the next round.
            input.release (*window, {10.0f, 10.0f});
        }
    }
}
} // namespace
