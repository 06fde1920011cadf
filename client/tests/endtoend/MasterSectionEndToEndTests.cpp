// The master and monitor sections in the client's real application, on a mirror of the test
// host's simulated flagship, with a user's input played into the main window: the speaker volume
// knob reaches the device as the master volume (with no undo entry) and follows the device's
// front panel except while it is held; the HP1 knob and M button reach the headphone output; an
// "INPUT SRC" choice reaches the DSP router; a mute at the front panel lights M. The compact
// device shows only "INPUT SRC" and no headphone rows. The main window is kept as a picture per
// theme.

#include "ApplicationScenario.h"

#include "app/VexUndoManager.h"
#include "model/IDs.h"
#include "model/LUTs.h"
#include "panels/MasterPanel.h"
#include "panels/MonitorPanel.h"
#include "testing/gui/TestDevice.h"
#include "widgets/ParameterSlider.h"

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

/** A control write as the device received it: the control and its bytes, little-endian. */
struct Write
{
    juce::String unit, cs, ch;
    juce::MemoryBlock bytes;

    static Write from (const juce::var& entry)
    {
        Write write{entry["unit"].toString(), entry["cs"].toString(), entry["ch"].toString(), {}};
        write.bytes.loadFromHexString (entry["data"].toString());
        return write;
    }

    bool sameControl (const Write& other) const { return unit == other.unit && cs == other.cs && ch == other.ch; }

    juce::int64 value() const
    {
        juce::int64 result = 0;

        for (size_t i = bytes.getSize(); i-- > 0;)
            result = (result << 8) | (juce::uint8) bytes[i];

        return result;
    }

    /** The line that makes the device report `deviceValue` on this control from its front panel. */
    juce::String frontPanel (const juce::String& deviceLocation, juce::int64 deviceValue) const
    {
        return "front-panel " + deviceLocation + " " + unit + " " + cs + " " + ch + " " + juce::String (deviceValue) +
               " " + juce::String ((int) bytes.getSize());
    }
};

/** The host with a flagship at 1100000, the client's application in this process showing it, and
    a second client B that writes from outside to learn which control the device uses for what. */
class MasterSectionEndToEnd : public ApplicationAndClientBScenario
{
protected:
    bool showsDevice() override { return master().getSpeakerVolume().isBound(); }

    MasterPanel& master() { return content().getMasterPanel(); }
    MonitorPanel& monitor() { return content().getMonitorPanel(); }

    static juce::ValueTree outputParam (const juce::ValueTree& state, int output, const juce::String& name)
    {
        return ServiceClient::findParam (
            TestDevice::findIndexed (state.getChildWithName (IDs::Outputs), IDs::Channel, output), name);
    }

    static juce::ValueTree dspSource (const juce::ValueTree& state)
    {
        for (const auto& router : state.getChildWithName (IDs::Routers))
            if (router[IDs::name].toString() == IDs::DspRouter)
                return ServiceClient::findParam (router, IDs::source);

        return {};
    }

    /** The value writes the device received since the journal was cleared, oldest first. */
    juce::Array<Write> writes()
    {
        juce::Array<Write> result;
        const auto list = command ("journal " + location + " get=0 request=1").json();

        if (list.isArray())
            for (const auto& entry : *list.getArray())
                result.add (Write::from (entry));

        return result;
    }

    /** Writes the value at client B and returns the write the device received for it. */
    Write learn (juce::ValueTree nodeAtB, const juce::var& value)
    {
        command ("journal-clear " + location);
        nodeAtB.setProperty (IDs::value, value, nullptr);
        EXPECT_TRUE (pumpUntil ([&] { return writes().size() == 1; }, generousWaitMs));
        return writes().isEmpty() ? Write{} : writes().getLast();
    }

    /** Pumps until the device received a write of that control; returns the latest one. */
    Write waitForWrite (const Write& control)
    {
        Write found;
        pumpUntil (
            [&]
            {
                for (const auto& write : writes())
                    if (write.sameControl (control))
                        found = write;

                return found.unit.isNotEmpty();
            },
            generousWaitMs);
        return found;
    }
};

TEST_F (MasterSectionEndToEnd, ControlsReachTheDeviceAndFollowItsFrontPanel)
{
    ASSERT_TRUE (window->isShowing());
    auto& knob = master().getSpeakerVolume();
    ASSERT_TRUE (knob.isShowing());
    ASSERT_EQ (master().getHeadphones().size(), 2u);
    EXPECT_TRUE (monitor().getOutputSource().isVisible());

    // The controls the device uses for the master volume and mute, learnt from B's writes.
    const auto volumeControl = learn (outputParam (stateAtB(), 0, IDs::volume), -50.0);
    const auto muteControl = learn (outputParam (stateAtB(), 0, IDs::mute), 1);
    learn (outputParam (stateAtB(), 0, IDs::mute), 0);
    ASSERT_TRUE (pumpUntil ([&] { return knob.getValue() == -50.0 && !master().getMuteButton().getToggleState(); },
                            generousWaitMs));

    // A drag upwards raises the speaker volume; the device receives it as the master volume.
    auto* undo = VexUndoManager::getOutputUndoManager (0);
    ASSERT_NE (undo, nullptr);
    command ("journal-clear " + location);
    const auto centre = InputDriver::centreOf (knob);
    input->drag (knob, centre, centre.translated (0.0f, -60.0f));
    const auto dragged = (double) outputParam (applicationState(), 0, IDs::volume)[IDs::value];
    EXPECT_GT (dragged, -50.0);
    EXPECT_DOUBLE_EQ (knob.getValue(), dragged);
    ASSERT_TRUE (pumpUntil ([&] { return (double) outputParam (stateAtB(), 0, IDs::volume)[IDs::value] == dragged; },
                            generousWaitMs));
    const auto volumeWrite = waitForWrite (volumeControl);
    ASSERT_TRUE (volumeWrite.sameControl (volumeControl));
    EXPECT_EQ (volumeWrite.bytes.getSize(), 4u);
    EXPECT_FALSE (undo->canUndo()) << "the speaker volume writes without undo";

    // B moves it elsewhere; the device's front panel brings it back to the dragged value.
    outputParam (stateAtB(), 0, IDs::volume).setProperty (IDs::value, -70.0, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return knob.getValue() == -70.0; }, generousWaitMs));
    command (volumeWrite.frontPanel (location, volumeWrite.value()));
    EXPECT_TRUE (pumpUntil ([&] { return knob.getValue() == dragged; }, generousWaitMs)) << knob.getValue();

    // While the user holds the knob a front-panel change waits until it is let go.
    input->press (knob, centre);
    command (volumeControl.frontPanel (location, volumeControl.value()));
    ASSERT_TRUE (pumpUntil ([&]
                            { return (double) outputParam (applicationState(), 0, IDs::volume)[IDs::value] == -50.0; },
                            generousWaitMs));
    ASSERT_TRUE (pumpPastDelay (ParameterSlider::resyncDelayMs)); // past any resync the knob had pending
    EXPECT_DOUBLE_EQ (knob.getValue(), dragged);
    input->release (knob, centre);
    EXPECT_TRUE (pumpUntil ([&] { return knob.getValue() == -50.0; }, generousWaitMs)) << knob.getValue();

    // A mute at the front panel lights M.
    command (muteControl.frontPanel (location, 1));
    EXPECT_TRUE (pumpUntil ([&] { return master().getMuteButton().getToggleState(); }, generousWaitMs));

    // HP1: the knob reaches the device through the headphone table, its M button mutes it.
    auto& hp1 = *master().getHeadphones()[0];
    ASSERT_EQ (hp1.getNameLabel().getText(), "HP1");
    const auto hpVolumeControl = learn (outputParam (stateAtB(), 17, IDs::volume), -60.0);
    const auto hpMuteControl = learn (outputParam (stateAtB(), 17, IDs::mute), 1);
    learn (outputParam (stateAtB(), 17, IDs::mute), 0);
    ASSERT_TRUE (
        pumpUntil ([&] { return hp1.getVolumeKnob().getValue() == -60.0 && !hp1.getMuteButton().getToggleState(); },
                   generousWaitMs));
    command ("journal-clear " + location);
    const auto hpCentre = InputDriver::centreOf (hp1.getVolumeKnob());
    input->drag (hp1.getVolumeKnob(), hpCentre, hpCentre.translated (0.0f, -30.0f));
    const auto hpValue = (double) outputParam (applicationState(), 17, IDs::volume)[IDs::value];
    EXPECT_GT (hpValue, -60.0);
    // A slow drag can reach the device in several writes: the last one is there once B has it.
    ASSERT_TRUE (pumpUntil ([&] { return (double) outputParam (stateAtB(), 17, IDs::volume)[IDs::value] == hpValue; },
                            generousWaitMs));
    const auto hpWrite = waitForWrite (hpVolumeControl);
    ASSERT_TRUE (hpWrite.sameControl (hpVolumeControl));
    EXPECT_EQ (hpWrite.value(), shared::LUTs::outputVolumeValues[(size_t) ((int) hpValue + 100)]);

    command ("journal-clear " + location);
    input->click (hp1.getMuteButton());
    EXPECT_TRUE (
        pumpUntil ([&] { return (bool) outputParam (stateAtB(), 17, IDs::mute)[IDs::value]; }, generousWaitMs));
    EXPECT_EQ (waitForWrite (hpMuteControl).value(), 1);
    EXPECT_TRUE (hp1.getMuteButton().getToggleState());
    EXPECT_FALSE ((bool) outputParam (stateAtB(), 18, IDs::mute)[IDs::value]);

    // "INPUT SRC": the down key chooses the next source, which reaches the DSP router.
    auto& inputSource = monitor().getInputSource();
    const auto before = (int) dspSource (applicationState())[IDs::value];
    command ("journal-clear " + location);
    inputSource.grabKeyboardFocus();
    input->keyPress (juce::KeyPress (juce::KeyPress::downKey));
    ASSERT_TRUE (pumpUntil ([&] { return (int) dspSource (stateAtB())[IDs::value] != before; }, generousWaitMs));
    EXPECT_EQ ((int) dspSource (stateAtB())[IDs::value], inputSource.getSelectedId() - 1);
    EXPECT_TRUE (pumpUntil ([&] { return !writes().isEmpty(); }, generousWaitMs));

    // The main window per theme.
    keepPicturePerTheme (window->getMainComponent(), "main-window-master-section-");
}

TEST_F (MasterSectionEndToEnd, TheCompactDeviceShowsOnlyTheInputSource)
{
    command ("unplug " + location);
    ASSERT_TRUE (pumpUntil ([&] { return !master().getSpeakerVolume().isBound(); }, generousWaitMs));
    ASSERT_TRUE (plugAndWaitForPublication ("plug compact 13 100 205"));
    ASSERT_TRUE (pumpUntil ([&] { return master().getSpeakerVolume().isBound(); }, generousWaitMs));

    EXPECT_TRUE (master().getHeadphones().empty());
    EXPECT_FALSE (master().getHeadphoneLabel().isVisible());
    EXPECT_TRUE (monitor().getInputSource().isVisible());
    EXPECT_GT (monitor().getInputSource().getNumItems(), 0);
    EXPECT_FALSE (monitor().getOutputSource().isVisible());
    EXPECT_FALSE (monitor().getOutputSourceLabel().isVisible());
    TestArtefacts::writePng (OffscreenRenderer::render (window->getMainComponent()),
                             "main-window-master-section-compact");
}
} // namespace
} // namespace corvane::test
