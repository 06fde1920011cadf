// The mixer window of the client's real application object against the test host's simulated
// flagship, through the service, zeroconf on loopback and the peer layer, driven by a user's
// mouse and keys: MIXER opens it with the mixes and slots the device publishes, a fader drag
// reaches the device's mixer, a mix header shows that mix's strips, the MIC eye hides its slots
// and the window's maximum follows, Ctrl+5 shows the input controls, levels at the device move
// the strip and mix meters and the history, and a mix mute made at the device lights its M. The
// window is kept as a picture per theme.

#include "ApplicationScenario.h"

#include "app/VexClientApplication.h"
#include "mixer/MixContentComponent.h"
#include "mixer/MixHeaderComponent.h"
#include "mixer/MixerWindow.h"
#include "model/IDs.h"
#include "testing/gui/ScopedTheme.h"
#include "widgets/ParameterSlider.h"
#include "windows/WindowIDs.h"

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

constexpr int mixerUnit = 71;

/** The requests of the device's journal since it was cleared that set a value (SET CUR). */
juce::Array<juce::var> writesTo (const juce::var& journal, int unit)
{
    juce::Array<juce::var> writes;

    if (auto* entries = journal.getArray())
        for (const auto& entry : *entries)
            if ((int) entry["get"] == 0 && (int) entry["unit"] == unit)
                writes.add (entry);

    return writes;
}

juce::String levels (int count, int level)
{
    juce::Array<juce::var> values;

    for (int i = 0; i < count; ++i)
        values.add (level);

    return juce::JSON::toString (juce::var (values), true);
}

class MixerEndToEnd : public ApplicationScenario
{
protected:
    bool showsDevice() override { return manager().hasMixer(); }

    juce::var journal() { return command ("journal " + location + " get=0").json(); }
};

TEST_F (MixerEndToEnd, TheUserWorksTheMixerOfTheSimulatedFlagship)
{
    auto& mixerButton = window->getMainComponent().getControlBar().getMixerButton();
    ASSERT_TRUE (pumpUntil ([&] { return mixerButton.isShowing(); }));
    input->click (mixerButton);

    MixerWindow* mixerWindow = nullptr;
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            mixerWindow = dynamic_cast<MixerWindow*> (manager().getWindowWithID (Window::IDs::MixerWindow));
            return mixerWindow != nullptr;
        }));
    // As wide as the screen, so that the strips of the first slots show.
    mixerWindow->setBounds (0, 0, 1900, 1000);
    auto& mixer = *mixerWindow->getMixerComponent();
    auto& container = mixer.getContainer();
    auto& mixList = mixer.getMixList();
    InputDriver mixerInput (*mixerWindow);

    // Three mixes, the twelve slots of mix 0: three DAW, one MIC, eight OPT.
    ASSERT_EQ (mixList.getNumPanels(), 3);
    ASSERT_EQ (container.getSlots().size(), 12u);
    std::map<int, int> perGroup;
    for (auto& slot : container.getSlots())
        ++perGroup[slot->getGroupIndex()];
    EXPECT_EQ (perGroup, (std::map<int, int>{{0, 3}, {1, 1}, {2, 8}}));

    // A fader drag of the first slot reaches the device's mixer.
    command ("journal-clear " + location);
    auto* fader = container.getSlots().front()->getStrips().front()->getFader();
    ASSERT_NE (fader, nullptr);
    const auto thumb = fader->getLocalBounds().getCentre().toFloat();
    const auto before = fader->getValue();
    mixerInput.drag (*fader, thumb, thumb.translated (0.0f, 60.0f));
    EXPECT_NE (fader->getValue(), before)
        << fader->getScreenBounds().toString() << " in " << mixerWindow->getBounds().toString();
    ASSERT_TRUE (pumpUntil ([&] { return !writesTo (journal(), mixerUnit).isEmpty(); }, generousWaitMs))
        << juce::JSON::toString (journal(), true);
    const auto faderValue = fader->getValue();
    // Past the service's echo of the drag and the moment the release's resync fires.
    ASSERT_TRUE (passMarkerThroughService());
    ASSERT_TRUE (pumpPastDelay (ParameterSlider::resyncDelayMs));
    EXPECT_EQ (fader->getValue(), faderValue) << "the fader stays where it was put";

    // Mix 1's header shows mix 1's strips.
    auto* header1 = dynamic_cast<MixHeaderComponent*> (mixList.getHeader (1));
    ASSERT_NE (header1, nullptr);
    mixerInput.click (*header1, {20.0f, 10.0f});
    ASSERT_TRUE (pumpUntil ([&] { return mixList.getExpandedIndex() == 1 && !mixList.isAnimating(); }));
    EXPECT_EQ (container.getSlots().size(), 12u);
    EXPECT_EQ (container.getSlots().front()->getStrips().front()->getColourLineColour(),
               container.findColour (VEX::channelMicColourId));

    // The MIC eye hides the slot of group 1; the window's maximum follows.
    mixerInput.click (mixer.getMonitoring().getMicEye());
    ASSERT_TRUE (pumpUntil ([&] { return container.getTotalWidth() == 11 * 338; }));
    for (auto& slot : container.getSlots())
        EXPECT_EQ (slot->isVisible(), slot->getGroupIndex() != 1);
    EXPECT_EQ (mixerWindow->getMaximumWidth(), 11 * 338 + 770 + (mixerWindow->getWidth() - mixer.getWidth()));

    // Ctrl+5 shows the input controls of every slot.
    mixerInput.click (mixer.getMonitoring(), {5.0f, 5.0f});
    EXPECT_TRUE (mixerInput.keyPress (juce::KeyPress ('5', juce::ModifierKeys::commandModifier, 0)));
    ASSERT_TRUE (pumpUntil ([&] { return container.getInputControlsFlag(); }));
    for (auto& slot : container.getSlots())
        EXPECT_TRUE (slot->getInputControlsVisibility());

    // Levels at the device on the mixer's inputs (group 2) and outputs (group 3).
    auto* content1 = dynamic_cast<MixContentComponent*> (mixList.getPanel (1));
    ASSERT_NE (content1, nullptr);
    const auto historyPoints = content1->getHistory().getPoints();
    command ("meters " + location + " " + juce::String (mixerUnit) + " 0 " + levels (24, 32768));
    command ("meters " + location + " " + juce::String (mixerUnit) + " 1 " + levels (6, 65535));
    auto& firstMeter = *container.getSlots().back()->getStrips().front()->getMeters().front();
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto& points = content1->getHistory().getPoints();
            return firstMeter.getTargetLevel() > -7.0 && content1->getLeftMeter().getTargetLevel() > -1.0 &&
                   content1->getRightMeter().getLitHeight() > 0 && !points.empty() && points.front() > 0.9f;
        },
        generousWaitMs))
        << firstMeter.getTargetLevel() << " " << content1->getLeftMeter().getTargetLevel();
    EXPECT_NE (content1->getHistory().getPoints(), historyPoints);

    // A mute of mix 2 made at the device lights its M. The device's control for it is learnt
    // from the client's own write (the first of the two, one per channel of the mix), which is
    // then taken back.
    auto* header2 = dynamic_cast<MixHeaderComponent*> (mixList.getHeader (2));
    ASSERT_NE (header2, nullptr);
    auto& mute2 = header2->getMuteButton();
    command ("journal-clear " + location);
    mixerInput.click (mute2);
    juce::var muteWrite;
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto entries = journal();

            if (auto* list = entries.getArray())
                for (const auto& entry : *list)
                    if ((int) entry["get"] == 0 && !muteWrite.isObject())
                        muteWrite = entry;

            return muteWrite.isObject();
        },
        generousWaitMs));
    mixerInput.click (mute2);
    ASSERT_TRUE (pumpUntil ([&] { return !mute2.getToggleState(); }));

    // The mute taken back has reached the device before its front panel mutes the mix.
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto writes = journalEntries (location, "get=0 unit=" + muteWrite["unit"].toString() +
                                                              " cs=" + muteWrite["cs"].toString() +
                                                              " ch=" + muteWrite["ch"].toString());
            return !writes.isEmpty() && writtenValue (writes.getLast()) == 0;
        },
        generousWaitMs))
        << juce::JSON::toString (journal(), true);

    juce::MemoryBlock bytes;
    bytes.loadFromHexString (muteWrite["data"].toString());
    command ("front-panel " + location + " " + muteWrite["unit"].toString() + " " + muteWrite["cs"].toString() + " " +
             muteWrite["ch"].toString() + " 1 " + juce::String ((int) bytes.getSize()));
    ASSERT_TRUE (pumpUntil ([&] { return mute2.getToggleState(); }, generousWaitMs));

    // A picture per theme.
    for (int i = 0; i < 2; ++i)
    {
        const auto theme = manager().getLookAndFeel().getThemeId();
        TestArtefacts::writePng (StablePicture::render (*mixerWindow), "mixer-window-" + ScopedTheme::getName (theme));
        manager().switchTheme();
    }
}
} // namespace
} // namespace corvane::test
