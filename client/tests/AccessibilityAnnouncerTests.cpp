// The screen-reader announcer: what a device's connection and its changes make it speak, the
// focus rule, missing nodes, and the same device reported again (spoken once).

#include "accessibility/AccessibilityModelAnnouncer.h"
#include "model/IDs.h"
#include "testing/gui/FixtureValueModels.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/ScriptedAnnouncementSink.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>
#include <optional>

#include <utility>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::DeviceTreeOptions;
using corvane::test::TestDevice;
using Announcer = AccessibilityModelAnnouncer;

/** Records what the announcer posts while it lives; every test starts without handlers. */
class Spoken
{
public:
    // Drops any handlers left from earlier, then starts recording. Every announcement adds its
    // text, and allHigh turns false for good at the first one not posted at high priority.
    Spoken()
    {
        Announcer::deviceUpdate ({}, {});
        sink.emplace (
            [this] (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority priority)
            {
                texts.add (text);
                allHigh = allHigh && priority == juce::AccessibilityHandler::AnnouncementPriority::high;
            });
    }

    ~Spoken()
    {
        // Handlers are cleared before the sink is released, so the next test starts with none.
        Announcer::deviceUpdate ({}, {});
        sink.reset();
    }

    juce::StringArray texts;
    bool allHigh = true;
    std::optional<corvane::test::ScriptedAnnouncementSink> sink;
};

// The named parameter of output channel 0, whose values are spoken as Volume, Mute, Dim and the
// rest.
juce::ValueTree masterParam (TestDevice& device, const juce::String& name)
{
    return TestDevice::findParam (TestDevice::findIndexed (device.getSection (IDs::Outputs), IDs::Channel, 0), name);
}

// Sets the ProfileName value of the profile at that index, which is spoken once that profile is
// current.
void nameProfile (TestDevice& device, int index, const juce::String& name)
{
    TestDevice::findParam (TestDevice::findIndexed (device.getSection (IDs::Profiles), IDs::Profile, index),
                           IDs::ProfileName)
        .setProperty (IDs::value, name, nullptr);
}

TEST (AccessibilityAnnouncer, AFlagshipConnectingSpeaksItsNameThenEveryWatchedValueInOrder)
{
    Spoken spoken;
    TestDevice device;
    nameProfile (device, 0, "STUDIO");
    Announcer::deviceUpdate (device.getDevice(), device.getService());

    // The connection line comes first, then the master output's values, then each microphone's,
    // then the current profile, which here is profile 0, named STUDIO.
    const juce::StringArray expected{
        "VEXA has been connected", "0dB, Volume, slider",        "Off, Mute, button",
        "Off, Dim, button",        "Off, Mono, button",          "Off, Polarity, button",
        "0dB, Mic 1 Gain, slider", "Off, Mic 1 Phantom, button", "Off, Mic 1 Instrument, button",
        "0dB, Mic 2 Gain, slider", "Off, Mic 2 Phantom, button", "Off, Mic 2 Instrument, button",
        "STUDIO, selected"};
    EXPECT_EQ (spoken.texts, expected) << spoken.texts.joinIntoString ("\n");
    EXPECT_TRUE (spoken.allHigh);

    // Every later change speaks at once, in order.
    spoken.texts.clear();
    masterParam (device, IDs::mute).setProperty (IDs::value, 1, nullptr);
    masterParam (device, IDs::volume).setProperty (IDs::value, -20.0, nullptr);
    masterParam (device, IDs::volume).setProperty (IDs::value, -12.3, nullptr);
    // Six significant digits: -12.345678 is spoken as -12.3457, and -20.0 as -20 with no decimals.
    masterParam (device, IDs::volume).setProperty (IDs::value, -12.345678, nullptr);
    nameProfile (device, 3, "MIX ROOM");
    TestDevice::findParam (device.getSection (IDs::Profiles), IDs::currentProfileKey)
        .setProperty (IDs::value, 3, nullptr);

    // No profile at that index: nothing.
    TestDevice::findParam (device.getSection (IDs::Profiles), IDs::currentProfileKey)
        .setProperty (IDs::value, 99, nullptr);

    const juce::StringArray changes{"On, Mute, button", "-20dB, Volume, slider", "-12.3dB, Volume, slider",
                                    "-12.3457dB, Volume, slider", "MIX ROOM, selected"};
    EXPECT_EQ (spoken.texts, changes) << spoken.texts.joinIntoString ("\n");
}

TEST (AccessibilityAnnouncer, TheSameDeviceAgainIsRebuiltSilentlyAndANewOneIsSpoken)
{
    Spoken spoken;
    TestDevice device;
    Announcer::deviceUpdate (device.getDevice(), device.getService());
    ASSERT_GT (spoken.texts.size(), 1);
    // One volume handler, for the single master channel.
    EXPECT_EQ (Announcer::getNumHandlers (IDs::volume), 1);

    // The device filter reports the same device many times: handlers are replaced, nothing spoken.
    spoken.texts.clear();

    for (int i = 0; i < 3; ++i)
        Announcer::deviceUpdate (device.getDevice(), device.getService());

    EXPECT_TRUE (spoken.texts.isEmpty()) << spoken.texts.joinIntoString ("\n");
    // Still one volume handler after three rebuilds, so replacing adds no duplicates.
    EXPECT_EQ (Announcer::getNumHandlers (IDs::volume), 1);
    // Two gain handlers, one per microphone input.
    EXPECT_EQ (Announcer::getNumHandlers (IDs::gain), 2);

    // ... and still follow the changes, once each.
    masterParam (device, IDs::dim).setProperty (IDs::value, 1, nullptr);
    EXPECT_EQ (spoken.texts, juce::StringArray{"On, Dim, button"});

    // Another device key, another node, or the device back after it went: spoken again.
    const std::pair<juce::int64, int> others[] = {{7001, 2}, {7002, 1}}; // node uid, device key

    // Each entry differs from the first device in node uid, device key or both, and each must be
    // spoken as a newly connected device.
    for (const auto& [uid, key] : others)
    {
        DeviceTreeOptions options;
        options.nodeUid = uid;
        options.deviceKey = key;
        spoken.texts.clear();
        TestDevice other (corvane::test::DeviceTreeBuilder::Model::flagship, options);
        Announcer::deviceUpdate (other.getDevice(), other.getService());
        EXPECT_EQ (spoken.texts[0], "VEXA has been connected");
    }

    // A device without a service node, then the same device key on node 0 (a real id: a machine
    // without a MAC address announces it): two devices, each spoken.
    DeviceTreeOptions onNodeZero;
    onNodeZero.nodeUid = 0;
    onNodeZero.deviceKey = 1;
    TestDevice zero (corvane::test::DeviceTreeBuilder::Model::flagship, onNodeZero);

    // Both trees are reported with the same service, and the test expects the connection line for
    // each.
    for (const auto& tree : {zero.getDevice().createCopy(), zero.getDevice()})
    {
        spoken.texts.clear();
        Announcer::deviceUpdate (tree, zero.getService());
        EXPECT_EQ (spoken.texts[0], "VEXA has been connected");
    }

    // Reporting empty trees forgets the device, so reporting it again counts as a new connection.
    Announcer::deviceUpdate ({}, {});
    spoken.texts.clear();
    Announcer::deviceUpdate (device.getDevice(), device.getService());
    EXPECT_EQ (spoken.texts[0], "VEXA has been connected");
}

TEST (AccessibilityAnnouncer, MissingNodesRegisterFewerHandlers)
{
    struct Case
    {
        juce::Identifier without;
        juce::StringArray absent;
        juce::StringArray present;
    };

    // Each case removes one node. Without State nothing is registered or spoken. Without Inputs
    // the microphone handlers go while volume and profile stay. Without Profiles only the profile
    // handler goes. Without RoomCorrection mono and polarity go.
    const Case cases[] = {
        {IDs::State, {IDs::volume, IDs::gain, IDs::currentProfileKey}, {}},
        {IDs::Inputs, {IDs::gain, IDs::phantomPower, IDs::instrumentSelect}, {IDs::volume, IDs::currentProfileKey}},
        {IDs::Profiles, {IDs::currentProfileKey}, {IDs::volume, IDs::gain, IDs::mono}},
        {IDs::RoomCorrection, {IDs::mono, IDs::polarity}, {IDs::volume, IDs::mute, IDs::gain}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.without.toString());
        Spoken spoken;
        TestDevice device (corvane::test::DeviceTreeBuilder::Model::flagship, DeviceTreeOptions().without (c.without));
        Announcer::deviceUpdate (device.getDevice(), device.getService());

        for (const auto& name : c.absent)
            EXPECT_EQ (Announcer::getNumHandlers (name), 0) << name;

        for (const auto& name : c.present)
            EXPECT_GT (Announcer::getNumHandlers (name), 0) << name;

        // Only a missing State silences the whole device, its connection line included.
        EXPECT_EQ (spoken.texts.isEmpty(), c.without == IDs::State);
    }
}

TEST (AccessibilityAnnouncer, ADeviceWithoutNameIsUnknown)
{
    Spoken spoken;
    TestDevice device;
    device.getDevice().removeProperty (IDs::name, nullptr);
    Announcer::deviceUpdate (device.getDevice(), device.getService());
    // A device tree without a name property is spoken as UNKNOWN-DEVICE.
    EXPECT_EQ (spoken.texts[0], "UNKNOWN-DEVICE has been connected");
}

TEST (AccessibilityAnnouncer, ASliderWithoutKeyOrModelNeverSpeaks)
{
    // A volume slider with no key, or with a key (123456) but no model, leaves Volume unspoken
    // both at connection and on change. Mute is still spoken, so only that slider is affected.
    for (const bool withKey : {false, true})
    {
        SCOPED_TRACE (withKey ? "key without model" : "no key");
        Spoken spoken;
        TestDevice device;
        auto volume = masterParam (device, IDs::volume);

        if (withKey)
            volume.setProperty (IDs::key, 123456, nullptr);
        else
            volume.removeProperty (IDs::key, nullptr);

        Announcer::deviceUpdate (device.getDevice(), device.getService());
        volume.setProperty (IDs::value, -3.0, nullptr);
        EXPECT_FALSE (spoken.texts.joinIntoString ("|").contains ("Volume")) << spoken.texts.joinIntoString ("\n");
        EXPECT_TRUE (spoken.texts.contains ("Off, Mute, button"));
    }
}

TEST (AccessibilityAnnouncer, SixSignificantDigits)
{
    // Six significant digits: 1234567 has seven, so it turns to exponent form, 1.23457e+06.
    const std::pair<float, const char*> cases[] = {{-20.0f, "-20"}, {-12.3f, "-12.3"},
                                                   {0.0f, "0"},     {1234567.0f, "1.23457e+06"},
                                                   {0.5f, "0.5"},   {-0.125f, "-0.125"}};

    for (const auto& [value, text] : cases)
        EXPECT_EQ (Announcer::SliderHandler::formatValue (value), text);
}

TEST (AnnouncerWindowTest, AFocusedLinkedControlIsNotAnnouncedTwice)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    Spoken spoken;
    TestDevice device;
    Announcer::deviceUpdate (device.getDevice(), device.getService());

    juce::Component window;
    juce::Slider volumeControl, other;
    window.setSize (200, 100);
    volumeControl.setBounds (0, 0, 100, 100);
    other.setBounds (100, 0, 100, 100);
    window.addAndMakeVisible (volumeControl);
    window.addAndMakeVisible (other);
    // On the desktop the sliders are showing, so they can take accessibility focus.
    window.addToDesktop (0);

    // Out-of-range positions link nothing; -1 also makes an entry for a new name.
    Announcer::linkComponent ("Vol", &volumeControl, -1);
    Announcer::linkComponent ("Vol", &volumeControl, 1);
    Announcer::linkComponent ("NoSuchParam", &volumeControl, -1);
    // The unknown name registers no handler.
    EXPECT_EQ (Announcer::getNumHandlers ("NoSuchParam"), 0);

    auto volume = masterParam (device, IDs::volume);
    volumeControl.getAccessibilityHandler()->grabFocus();
    spoken.texts.clear();
    volume.setProperty (IDs::value, -1.0, nullptr);
    // The focused slider is not linked yet, so its change is still spoken.
    EXPECT_EQ (spoken.texts, juce::StringArray{"-1dB, Volume, slider"}) << "not linked yet";

    Announcer::linkComponent ("Vol", &volumeControl, 0);
    volume.setProperty (IDs::value, -2.0, nullptr);
    // Once linked at position 0, a change while that slider has focus adds nothing, and the list
    // stays at one entry.
    EXPECT_EQ (spoken.texts.size(), 1) << spoken.texts.joinIntoString ("\n");

    other.getAccessibilityHandler()->grabFocus();
    volume.setProperty (IDs::value, -4.0, nullptr);
    // With focus on the other slider, the linked value's change is spoken again.
    EXPECT_EQ (spoken.texts[1], "-4dB, Volume, slider");

    // Taken off the desktop before the stack components are destroyed.
    window.removeFromDesktop();
}
} // namespace
