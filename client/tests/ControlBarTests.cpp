// The control bar: its layout by width and device, the model it binds, the screen reader's view
// of SYSTEM and the recolouring of logos and captions by theme.

#include "lookandfeel/VexDarkLookAndFeel.h"
#include "lookandfeel/VexLightLookAndFeel.h"
#include "main/ControlBar.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestArtefacts.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::DeviceTreeBuilder;
using corvane::test::TestDevice;
using Model = DeviceTreeBuilder::Model;

// One bar width and model, with the width every button is expected to take and whether MIXER
// appears.
struct LayoutCase
{
    Model model;
    int width;
    int buttonWidth;
    bool mixerShown;
};

/** A control bar as wide as the main window, bound to a flagship, in the theme in force. */
struct BoundBar
{
    // Bounds are set before setModel, so binding lays the bar out at the main window's width.
    BoundBar()
    {
        bar.setBounds (0, 0, 1260, 90);
        bar.setModel (device.getState(), device.getService());
    }

    /** The bar as drawn, kept among the test pictures under that name. */
    corvane::test::PixelProbe picture (const juce::String& name)
    {
        // Renders offscreen, keeps the picture as a PNG under that name, and returns a probe over
        // it for pixel checks.
        const auto image = corvane::test::OffscreenRenderer::render (bar);
        corvane::test::TestArtefacts::writePng (image, name);
        return corvane::test::PixelProbe (image);
    }

    TestDevice device;
    ControlBar bar;
};

// The buttons share the width with a cap of 120. The flagship at 1000 gets 104 each, while the
// compact's three buttons would get 139 and are capped.
TEST (ControlBar, LaysOutLogosAndButtonsByWidthAndDevice)
{
    const LayoutCase cases[] = {
        {Model::flagship, 1260, 120, true},
        {Model::compact, 1260, 120, false},
        {Model::flagship, 1000, 104, true},
        {Model::compact, 1000, 120, false}, // 139 capped
    };

    // One theme for all cases.
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + (c.model == Model::flagship ? " flagship" : " compact"));
        // A fresh bar per case, so no layout carries over between models.
        TestDevice device (c.model);
        ControlBar bar;
        bar.setBounds (0, 0, c.width, 90);
        bar.setModel (device.getState(), device.getService());

        EXPECT_EQ (bar.getMixerButton().isVisible(), c.mixerShown);
        // Centred with integer division before the cast: at 1260 the maker logo starts at (1260 −
        // 134) / 2 = 563.
        EXPECT_EQ (bar.getMakerLogoArea().getX(), (float) ((c.width - 134) / 2));
        EXPECT_EQ (bar.getProductLogoArea(), juce::Rectangle<float> (46.0f, 30.0f, 180.0f, 30.0f));

        // From the right edge: SYSTEM, MIXER (when shown), BYPASS, SPEAKERS; all full height.
        int right = c.width;
        // For the flagship at 1000: SYSTEM at 896, MIXER at 792, BYPASS at 688, SPEAKERS at 584.
        std::vector<juce::Component*> order{&bar.getSystemButton()};

        if (c.mixerShown)
            order.push_back (&bar.getMixerButton());

        order.push_back (&bar.getBypassButton());
        order.push_back (&bar.getSpeakersButton());

        for (auto* button : order)
        {
            SCOPED_TRACE (button->getName());
            // Each button butts against the one to its right; right steps left by one button width
            // per button.
            EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (right - c.buttonWidth, 0, c.buttonWidth, 90));
            right -= c.buttonWidth;
        }

        // The theme button stays at x 240, 15 wide, whatever the width or model.
        EXPECT_EQ (bar.getThemeButton().getBounds(), juce::Rectangle<int> (240, 0, 15, 90));
    }
}

// Only a state containing RoomCorrection binds bypass, shows MIXER or relayouts. Later states
// without it leave the earlier binding in place.
TEST (ControlBar, BindsBypassAndTheMixerOnlyFromAStateWithRoomCorrection)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    TestDevice flagship (Model::flagship);
    ControlBar bar;
    bar.setBounds (0, 0, 1260, 90);

    // Without RoomCorrection nothing changes: no MIXER, no binding, no layout.
    auto withoutRoomCorrection = flagship.getState().createCopy();
    withoutRoomCorrection.removeChild (withoutRoomCorrection.getChildWithName (IDs::RoomCorrection), nullptr);
    // Recorded to show that setModel with this state does no layout.
    const auto systemBefore = bar.getSystemButton().getBounds();
    bar.setModel (withoutRoomCorrection, flagship.getService());
    EXPECT_FALSE (bar.getMixerButton().isVisible());
    EXPECT_EQ (bar.getSystemButton().getBounds(), systemBefore);

    bar.setModel (flagship.getState(), flagship.getService());
    ASSERT_TRUE (bar.getMixerButton().isVisible());
    // The bypass parameter is found by name under RoomCorrection. Setting its value toggles the
    // button at once, with no message pumping.
    auto bypass =
        flagship.getState().getChildWithName (IDs::RoomCorrection).getChildWithProperty (IDs::name, IDs::bypass);
    ASSERT_TRUE (bypass.isValid());

    bypass.setProperty (IDs::value, 1, nullptr);
    EXPECT_TRUE (bar.getBypassButton().getToggleState());
    // The caption stays BYPASS when on.
    EXPECT_EQ (bar.getBypassButton().getButtonText(), "BYPASS");

    // A State without RoomCorrection later keeps the MIXER shown and the binding.
    bar.setModel (withoutRoomCorrection, flagship.getService());
    EXPECT_TRUE (bar.getMixerButton().isVisible());
    // Editing the original tree still drives the button, which proves the binding survived.
    bypass.setProperty (IDs::value, 0, nullptr);
    EXPECT_FALSE (bar.getBypassButton().getToggleState());

    // A compact device hides the MIXER.
    TestDevice compact (Model::compact);
    bar.setModel (compact.getState(), compact.getService());
    EXPECT_FALSE (bar.getMixerButton().isVisible());
}

// A fresh bar starts on SPEAKERS. Both tabs are announced as radio buttons.
TEST (ControlBar, SpeakersAndSystemFormOneRadioGroupThatScreenReadersRead)
{
    ControlBar bar;
    auto& system = bar.getSystemButton();
    auto& speakers = bar.getSpeakersButton();

    EXPECT_TRUE (speakers.getToggleState());
    EXPECT_FALSE (system.getToggleState());
    EXPECT_EQ (bar.getTitle(), "Control Bar");
    EXPECT_TRUE (bar.isFocusContainer());
    EXPECT_EQ (bar.getThemeButton().getTitle(), "Light / Dark Mode");
    EXPECT_EQ (bar.getMixerButton().getTitle(), "Open Mixer Window");
    EXPECT_EQ (bar.getBypassButton().getTitle(), "Bypass");

    // Created before the toggle below, so its later reads show it reports the live state.
    const auto handler = system.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::radioButton);
    EXPECT_EQ (handler->getTitle(), "System Tab");
    EXPECT_TRUE (handler->getCurrentState().isCheckable());
    EXPECT_FALSE (handler->getCurrentState().isChecked());
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "Off");

    // Turning SYSTEM on, even without notification, turns SPEAKERS off, as one radio group.
    system.setToggleState (true, juce::dontSendNotification);
    EXPECT_FALSE (speakers.getToggleState());
    EXPECT_TRUE (handler->getCurrentState().isChecked());
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "On");

    // The speakers handler's title is its caption.
    const auto speakersHandler = speakers.createAccessibilityHandler();
    EXPECT_EQ (speakersHandler->getTitle(), "SPEAKERS");
}

// Return and Space click SYSTEM while it is enabled. Shift+Return and a disabled button give no
// click.
TEST (ControlBar, ReturnAndSpaceClickSystemWhileEnabledOnly)
{
    struct KeyCase
    {
        juce::KeyPress key;
        bool enabled;
        int clicks;
    };

    const KeyCase cases[] = {
        {juce::KeyPress (juce::KeyPress::returnKey), true, 1},
        {juce::KeyPress (juce::KeyPress::spaceKey), true, 1},
        {juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), true, 0},
        {juce::KeyPress (juce::KeyPress::returnKey), false, 0},
        {juce::KeyPress (juce::KeyPress::spaceKey), false, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription() + (c.enabled ? " enabled" : " disabled"));
        ControlBar bar;
        int clicks = 0;
        bar.getSystemButton().onClick = [&] { ++clicks; };
        bar.getSystemButton().setEnabled (c.enabled);
        // The key is handed to the button directly. The click comes through the message loop,
        // hence pumpUntil.
        bar.getSystemButton().keyPressed (c.key);

        if (c.clicks > 0)
            EXPECT_TRUE (corvane::test::pumpUntil ([&] { return clicks == c.clicks; }));
        else
            EXPECT_TRUE (corvane::test::pumpPosted (2)); // a click would be delivered by now

        EXPECT_EQ (clicks, c.clicks);
    }
}

// Light, dark, light, so every switch starts from the other theme, including the switch back.
TEST (ControlBar, AThemeSwitchRecoloursLogosIconAndTheLightOnCaptions)
{
    VexDarkLookAndFeel dark;
    VexLightLookAndFeel light;
    ControlBar bar;

    for (auto* theme : std::initializer_list<juce::LookAndFeel*>{&light, &dark, &light})
    {
        bar.setLookAndFeel (theme);
        const auto labelColour = theme->findColour (juce::Label::textColourId);
        // The logos are drawn in the label text colour.
        EXPECT_EQ (bar.getLogoColour(), labelColour);

        // The MIXER icon is drawn in the label colour; none of its paths keeps the old colour.
        auto* icon = bar.getMixerButton().getIcon();
        ASSERT_NE (icon, nullptr);
        // The other theme's label colour. replaceColour(old, old) must find no path still in that
        // colour.
        const auto old =
            theme == &dark ? light.findColour (juce::Label::textColourId) : dark.findColour (juce::Label::textColourId);
        EXPECT_FALSE (icon->replaceColour (old, old));
        ASSERT_NE (bar.getThemeImage(), nullptr);
        EXPECT_FALSE (bar.getThemeImage()->replaceColour (old, old));
        EXPECT_FALSE (bar.getThemeButton().getNormalImage()->replaceColour (old, old));

        const bool isLight = theme == &light;

        // Each tab and BYPASS take the theme's on-caption colour.
        for (auto* button : std::initializer_list<juce::Button*>{&bar.getSystemButton(), &bar.getSpeakersButton(),
                                                                 &bar.getBypassButton()})
        {
            SCOPED_TRACE (button->getName() + (isLight ? " light" : " dark"));
            const auto expected = theme->findColour (juce::TextButton::textColourOnId);
            EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), expected);
        }
    }

    // Clears the bar's pointer to the local look-and-feel objects.
    bar.setLookAndFeel (nullptr);
}

// With SYSTEM on, its cell in the drawn bar must show both the on fill and enough pixels of the
// caption colour.
TEST (ControlBar, TheLightThemesOnCaptionStandsApartFromItsFill)
{
    for (const auto themeId : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        const auto name = corvane::test::ScopedTheme::getName (themeId);
        SCOPED_TRACE (name);
        corvane::test::ScopedTheme theme (themeId);
        BoundBar bound;
        auto& bar = bound.bar;
        bar.getSystemButton().setToggleState (true, juce::dontSendNotification);

        // The picture is saved under the theme's name.
        const auto probe = bound.picture ("control-bar-" + name);
        const auto area = bar.getSystemButton().getBounds();
        const auto fill = theme.getLookAndFeel().findColour (juce::TextButton::buttonOnColourId);
        const auto caption = bar.getSystemButton().findColour (juce::TextButton::textColourOnId);

        EXPECT_GT (probe.count (area, fill, 8), 0);
        // More than 10 caption-coloured pixels means the caption is readable rather than lost in
        // the fill.
        EXPECT_GT (probe.count (area, caption, 24), 10) << caption.toString();
    }
}

// MIXER opens another window and is not a toggle: after each of two clicks it stays "MIXER" and
// off.
TEST (ControlBar, MixerKeepsItsCaptionWhenClicked)
{
    // The mixer window opens and the main window still names the button that opened it.
    BoundBar bound;
    auto& mixer = bound.bar.getMixerButton();
    ASSERT_EQ (mixer.getButtonText(), "MIXER");

    for (int click = 0; click < 2; ++click)
    {
        mixer.triggerClick();
        // Delivers what the click posted before the caption is read.
        EXPECT_TRUE (corvane::test::pumpPosted());
        EXPECT_EQ (mixer.getButtonText(), "MIXER");
        EXPECT_FALSE (mixer.getToggleState());
    }
}

// Both SPEAKERS and BYPASS are on. The tab's corners carry the on fill, while BYPASS's corners
// keep the off fill around an on-coloured pill.
TEST (ControlBar, BypassOnIsAPillWhereTheShownPageFillsItsTab)
{
    for (const auto themeId : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        const auto name = corvane::test::ScopedTheme::getName (themeId);
        SCOPED_TRACE (name);
        corvane::test::ScopedTheme theme (themeId);
        BoundBar bound;
        auto& bar = bound.bar;
        bar.getBypassButton().setToggleState (true, juce::dontSendNotification);

        const auto probe = bound.picture ("control-bar-bypass-" + name);
        const auto on = theme.getLookAndFeel().findColour (juce::TextButton::buttonOnColourId);
        const auto off = theme.getLookAndFeel().findColour (juce::TextButton::buttonColourId);

        // Both are on; only the tab fills its whole cell, up to its corners.
        const auto tab = bar.getSpeakersButton().getBounds(), bypass = bar.getBypassButton().getBounds();
        EXPECT_EQ (probe.at (tab.getX() + 4, tab.getY() + 4), on);
        EXPECT_EQ (probe.at (tab.getCentreX(), tab.getY() + 6), on);
        EXPECT_EQ (probe.at (bypass.getX() + 4, bypass.getY() + 4), off);
        EXPECT_EQ (probe.at (bypass.getCentreX(), bypass.getY() + 6), off);
        // reduced(0, h/4) keeps the middle band: at height 90 that trims 22 rows top and bottom.
        // At width 120 the band must hold more than 2400 on-coloured pixels.
        EXPECT_GT (probe.count (bypass.reduced (0, bypass.getHeight() / 4), on), bypass.getWidth() * 20) << "the pill";
    }
}
} // namespace
