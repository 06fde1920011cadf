// The mixer column of pair 0 of mix 0 on a client's mirror of the test host's simulated flagship,
// in a window on the display: a fader drag reaches the channel's send volume at the device, a click
// on STEREO links the pair at the device and the slot relinks, a link changed at the device's own
// front panel relinks the slot back, the gain knob of the input controls reaches the input's gain,
// and the pan of a mono strip reaches its channel. The window is kept as a picture.

#include "mixer/ChannelSlot.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"
#include "testing/gui/InputDriver.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestArtefacts.h"
#include "testing/gui/TestDevice.h"
#include "testing/service/DeviceScenario.h"
#include "widgets/ValueModelManager.h"

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

const juce::String slotFlagshipAt ("1100000");

/** A flagship at 1100000 and a client whose mirror the slot shows, in a window of its own. */
class ChannelSlotEndToEnd : public DeviceScenario
{
protected:
    void SetUp() override
    {
        DeviceScenario::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        plugAndWait ({"plug flagship e 114 " + slotFlagshipAt});
        client = connectClient();
        ASSERT_TRUE (client->waitForDevices (1));
        ASSERT_TRUE (pair().isValid());
        ASSERT_TRUE (inputs().isValid());
    }

    void TearDown() override
    {
        client.reset();
        DeviceScenario::TearDown();
    }

    juce::ValueTree device() const { return client->getDevice (juce::String (slotFlagshipAt.getHexValue32())); }
    juce::ValueTree state() const { return device().getChildWithName (IDs::State); }
    juce::ValueTree inputs() const { return state().getChildWithName (IDs::Inputs); }

    juce::ValueTree pair() const
    {
        return TestDevice::findIndexed (TestDevice::findIndexed (state().getChildWithName (IDs::Mixer), IDs::Mix, 0),
                                        IDs::Pair, 0);
    }

    juce::ValueTree channelParam (int channel, const juce::String& name) const
    {
        return ServiceClient::findParam (TestDevice::findIndexed (pair(), IDs::Channel, channel), name);
    }

    /** The value writes (SET CUR) the device received with that control selector, in order. */
    juce::Array<juce::var> writes (int selector)
    {
        return journalEntries (slotFlagshipAt, "request=1 get=0 cs=" + juce::String (selector));
    }

    /** Pumps until the device's latest write with that selector satisfies `accept`; that write. */
    juce::var waitForWrite (int selector, const std::function<bool (const juce::var&)>& accept)
    {
        juce::var found;
        pumpUntil (
            [&]
            {
                const auto list = writes (selector);

                if (list.isEmpty() || !accept (list.getLast()))
                    return false;

                found = list.getLast();
                return true;
            },
            generousWaitMs);
        return found;
    }

    std::unique_ptr<ServiceClient> client;
};

TEST_F (ChannelSlotEndToEnd, StripEditsReachTheDeviceAndLinkChangesRelinkTheSlot)
{
    // The mixer's extension unit: volume 6, pan 7, stereo link 10. Send 0 is channel 0 of mix 0.
    constexpr int volumeSelector = 6, panSelector = 7, linkSelector = 10;

    juce::Desktop::getInstance().getDisplays();
    tolerateXErrors();
    ScopedTheme theme (VEX::ThemeId::dark);
    ValueModelManager models;
    models.deviceUpdate (device());

    auto pairTree = pair();
    juce::Component window;
    window.setOpaque (true);
    window.setBounds (100, 100, 338, 600);
    ChannelSlot slot (pairTree, inputs(), models.getValueModelService(), 0);
    slot.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (slot);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);
    ASSERT_TRUE (pumpPosted()); // what showing the window and binding the slot posted
    InputDriver input (window);
    command ("journal-clear " + slotFlagshipAt);

    // Unlinked: two mono strips, each with its input's controls.
    ASSERT_EQ (slot.getStrips().size(), 2u);
    slot.setInputControlsVisibility (true, false);
    auto* left = slot.getStrips()[0].get();
    ASSERT_NE (left->getFader(), nullptr);
    ASSERT_EQ (left->getInputControls().size(), 1u);

    // A fader drag down from the top: the channel's volume falls at the device.
    {
        auto& fader = *left->getFader();
        ASSERT_TRUE (fader.isShowing());
        const auto x = (float) fader.getWidth() / 2.0f;
        input.press (fader, {x, (float) fader.getPositionOfValue (0.0)});
        input.dragTo (fader, {x, (float) fader.getHeight() * 0.6f});
        input.release (fader, {x, (float) fader.getHeight() * 0.6f});

        const auto volume = channelParam (0, IDs::volume);
        ASSERT_TRUE (pumpUntil ([&] { return (double) volume[IDs::value] < -1.0; }, generousWaitMs))
            << volume[IDs::value].toString() << ", fader bound " << (int) fader.isBound() << " at " << fader.getValue();
        const auto db = (double) volume[IDs::value];
        const auto write = waitForWrite (volumeSelector, [&] (const juce::var& w)
                                         { return std::abs (writtenValue (w) / 256.0 - db) < 0.01; });
        ASSERT_TRUE (write.isObject()) << juce::JSON::toString (writes (volumeSelector), true) << " mirror " << db;
        EXPECT_EQ ((int) write["ch"], 0);
    }

    // The pan of the left mono strip: a drag up turns it right, at the device too.
    {
        ASSERT_EQ (left->getPans().size(), 1u);
        auto& pan = *left->getPans()[0];
        ASSERT_TRUE (pan.isShowing());
        const auto centre = InputDriver::centreOf (pan);
        input.press (pan, centre);
        input.dragTo (pan, centre.translated (0.0f, -60.0f));
        input.release (pan, centre.translated (0.0f, -60.0f));

        const auto panParam = channelParam (0, IDs::pan);
        ASSERT_TRUE (pumpUntil ([&] { return (double) panParam[IDs::value] > 0.0; }, generousWaitMs))
            << panParam[IDs::value].toString();
        const auto position = (double) panParam[IDs::value];
        const auto write = waitForWrite (panSelector, [&] (const juce::var& w)
                                         { return writtenValue (w) == (int) std::trunc (position * 256.0); });
        ASSERT_TRUE (write.isObject()) << juce::JSON::toString (writes (panSelector), true) << " mirror " << position;
        EXPECT_EQ ((int) write["ch"], 0);
    }

    // The gain knob of input 0: a drag up raises the input's gain at the device.
    {
        auto* knob = left->getInputControls()[0]->getGainKnob();
        ASSERT_NE (knob, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return knob->isShowing(); }, generousWaitMs));
        const auto gain = ServiceClient::findParam (TestDevice::findIndexed (inputs(), IDs::Channel, 0), IDs::gain);
        const auto before = (double) gain[IDs::value];
        const auto journalBefore = journalCount (slotFlagshipAt, "request=1 get=0");
        const auto centre = InputDriver::centreOf (*knob);
        input.press (*knob, centre);
        input.dragTo (*knob, centre.translated (0.0f, -60.0f));
        input.release (*knob, centre.translated (0.0f, -60.0f));

        ASSERT_TRUE (pumpUntil ([&] { return (double) gain[IDs::value] > before; }, generousWaitMs))
            << gain[IDs::value].toString();
        EXPECT_TRUE (pumpUntil ([&] { return journalCount (slotFlagshipAt, "request=1 get=0") > journalBefore; },
                                generousWaitMs));
    }

    TestArtefacts::writePng (OffscreenRenderer::render (window), "channel-slot-end-to-end-mono");

    // STEREO: the link goes to the device, comes back, and the slot slides to one stereo strip.
    const auto link = ServiceClient::findParam (pair(), IDs::stereoLink);
    input.click (slot.getStereoLinkButton());
    ASSERT_TRUE (pumpUntil ([&] { return (bool) link[IDs::value]; }, generousWaitMs));
    const auto linked = waitForWrite (linkSelector, [] (const juce::var& w) { return writtenValue (w) == 1; });
    ASSERT_TRUE (linked.isObject()) << juce::JSON::toString (writes (linkSelector), true);
    EXPECT_EQ ((int) linked["ch"], 0);
    ASSERT_TRUE (
        pumpUntil ([&] { return slot.getStrips().size() == 1u && slot.getRetiredStrips().empty(); }, generousWaitMs));
    EXPECT_EQ (slot.getStrips()[0]->getNumSlots(), 2);
    EXPECT_EQ (slot.getStereoLinkButton().getButtonText(), "STEREO");
    TestArtefacts::writePng (OffscreenRenderer::render (window), "channel-slot-end-to-end-stereo");

    // Unlinked at the device's front panel: the change comes back and the slot slides to two
    // mono strips.
    command ("front-panel " + slotFlagshipAt + " " + linked["unit"].toString() + " " + juce::String (linkSelector) +
             " " + linked["ch"].toString() + " 0 4");
    ASSERT_TRUE (pumpUntil ([&] { return !(bool) link[IDs::value]; }, generousWaitMs));
    ASSERT_TRUE (
        pumpUntil ([&] { return slot.getStrips().size() == 2u && slot.getRetiredStrips().empty(); }, generousWaitMs));
    EXPECT_EQ (slot.getStereoLinkButton().getButtonText(), "MONO");

    window.removeFromDesktop();
}
} // namespace
} // namespace corvane::test
