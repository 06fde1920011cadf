// The room view of the real application's main window, connected by itself to the test host's
// simulated flagship through zeroconf on loopback: clicks on the output buttons reach the device
// as mute and solo writes, alt-clicks clear them there, a mute made at the device's front panel
// shows on its button, levels on the POST group fade an output's wave in and out, and in setup
// mode a click selects the output, highlights its meter in the bridge and mutes nothing; closing
// the main window with moving waves ends cleanly. The main window is kept as a picture per theme.

#include "ApplicationScenario.h"

#include "lookandfeel/VexPalette.h"
#include "meters/BaseMeterComponent.h"
#include "meters/MeterGroupComponent.h"
#include "model/IDs.h"
#include "room/RoomPanel.h"

namespace corvane::test
{
namespace
{
// The flagship's output unit holds each speaker's mute (selector 1, channel = output index); the
// solo unit its solo (selector 6).
constexpr int outputUnit = 15, muteSelector = 1, soloUnit = 70, soloSelector = 6;

/** The room view of the main window. */
class RoomViewEndToEnd : public ApplicationScenario
{
protected:
    RoomPanel& room() { return content().getRoomPanel(); }

    /** The button of the output with that 1-based id. */
    RoomOutputButton& button (int outputId)
    {
        for (auto& each : room().getOutputButtons())
            if (each->getOutputId() == outputId)
                return *each;

        ADD_FAILURE() << "no button for output " << outputId;
        return *room().getOutputButtons().front();
    }

    /** Levels of the POST group: full scale on output 5 or silence everywhere. */
    juce::String postLevels (bool silent) const
    {
        juce::Array<juce::var> levels;

        for (int i = 0; i < 16; ++i)
            levels.add (!silent && i == 4 ? 65535 : 0);

        return "meters " + location + " 15 0 " + juce::JSON::toString (juce::var (levels), true);
    }

    /** The value writes the device received at that unit, selector and channel, in order. */
    juce::Array<juce::var> writes (int unit, int selector, int channel)
    {
        return journalEntries (location, "request=1 get=0 unit=" + juce::String (unit) +
                                             " cs=" + juce::String (selector) + " ch=" + juce::String (channel));
    }

    /** Pumps until the latest write at that control holds `value`. */
    bool deviceHolds (int unit, int selector, int channel, int value)
    {
        return pumpUntil (
            [&]
            {
                const auto list = writes (unit, selector, channel);
                return !list.isEmpty() && writtenValue (list.getLast()) == value;
            },
            generousWaitMs);
    }

    int muteWriteCount()
    {
        return journalCount (location, "request=1 get=0 unit=" + juce::String (outputUnit) +
                                           " cs=" + juce::String (muteSelector));
    }
};

TEST_F (RoomViewEndToEnd, ClicksFrontPanelLevelsAndSetupModeAgainstTheDevice)
{
    command ("journal-clear " + location);

    // A plain click on L mutes output 1: the button shows it at once, the device gets the write,
    // and the service's echo leaves it muted.
    input->click (button (1));
    // Output 1 is the selected one by default, which shows only in setup mode.
    EXPECT_TRUE (button (1).getMutedState());
    EXPECT_TRUE (RoomOutputButton::isMutedState (button (1).getRoomButtonState()));
    ASSERT_TRUE (deviceHolds (outputUnit, muteSelector, 1, 1)) << juce::JSON::toString (writes (outputUnit, 1, 1));
    ASSERT_TRUE (passMarkerThroughService()); // the echo is in
    EXPECT_TRUE (RoomOutputButton::isMutedState (button (1).getRoomButtonState()));
    EXPECT_TRUE (room().getClearMuteButton().isVisible());

    // Shift-click on R solos output 2 and shows the SOLO clear button.
    input->click (button (2), juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE (deviceHolds (soloUnit, soloSelector, 2, 1)) << juce::JSON::toString (writes (soloUnit, 6, 2));
    EXPECT_EQ (button (2).getRoomButtonState(), RoomOutputButton::soloed);
    EXPECT_TRUE (room().getClearSoloButton().isVisible());
    EXPECT_TRUE (button (4).mutedBySolo);

    // Output 3 muted at the device's front panel: its button turns muted.
    command ("front-panel " + location + " " + juce::String (outputUnit) + " " + juce::String (muteSelector) +
             " 3 1 4");
    ASSERT_TRUE (pumpUntil ([&] { return button (3).getMutedState(); }, generousWaitMs));
    EXPECT_EQ (button (3).getRoomButtonState(), RoomOutputButton::muted);

    keepPicturePerTheme (*window, "room-view-end-to-end-");

    // Alt-click on the muted L clears every mute at the device; alt-click on the soloed R every solo.
    input->click (button (1), juce::ModifierKeys::altModifier);
    EXPECT_TRUE (deviceHolds (outputUnit, muteSelector, 1, 0));
    EXPECT_TRUE (deviceHolds (outputUnit, muteSelector, 3, 0));
    ASSERT_TRUE (
        pumpUntil ([&] { return !button (1).getMutedState() && !button (3).getMutedState(); }, generousWaitMs));
    EXPECT_FALSE (room().getClearMuteButton().isVisible());

    input->click (button (2), juce::ModifierKeys::altModifier);
    ASSERT_TRUE (pumpUntil ([&] { return !button (2).getSoloedState(); }, generousWaitMs));
    EXPECT_FALSE (room().getClearSoloButton().isVisible());

    // Levels on the POST group: output 5's wave fades in, and out again after silence.
    auto* wave = button (5).getIndicator();
    ASSERT_NE (wave, nullptr);
    command (postLevels (false));
    ASSERT_TRUE (pumpUntil ([&] { return wave->getTargetAlpha() && wave->getAlpha() == 1.0f; }, generousWaitMs))
        << wave->getAlpha();
    EXPECT_FALSE (button (6).getIndicator()->getTargetAlpha());
    command (postLevels (true));
    ASSERT_TRUE (pumpUntil ([&] { return !wave->getTargetAlpha() && wave->getAlpha() == 0.0f; }, generousWaitMs))
        << wave->getAlpha();

    // SETUP, then a click on output 7: the selection goes into the room view's UI state (the
    // content panel hands it a copy of the main window's) and highlights the bridge's meter 7 in
    // the output's group colour; nothing is muted.
    const auto mutesBefore = muteWriteCount();
    input->click (room().setupButton);
    ASSERT_TRUE (
        pumpUntil ([&] { return room().getSetupPanelVisibilityState() && !content().isAnimating(); }, generousWaitMs));
    input->click (button (7));
    const auto uiState = room().getUiState();
    EXPECT_EQ ((int) uiState[UI::IDs::OutputSelected], 7);
    EXPECT_EQ ((int) uiState[UI::IDs::OutputGroupSelected], (int) button (7).getGroupId());
    auto* meters = content().getMeterBridge().getGroup();
    ASSERT_NE (meters, nullptr);
    EXPECT_EQ (meters->getMeter (6)->findColour (VEX::meterLevelColourId),
               ContentPanel::getGroupColour ((int) button (7).getGroupId()));
    EXPECT_TRUE (button (7).getSelectedState());
    EXPECT_TRUE (button (7).shouldPaintHalo());
    ASSERT_TRUE (pumpPosted());               // what the click posted has run
    ASSERT_TRUE (passMarkerThroughService()); // and what it sent has been handled
    EXPECT_EQ (muteWriteCount(), mutesBefore);
    EXPECT_FALSE (button (7).getMutedState());
    keepPicture (*window, "room-view-end-to-end-setup-dark");
}

TEST_F (RoomViewEndToEnd, ClosingTheMainWindowWithMovingWavesQuitsCleanly)
{
    // The waves follow the main window's scale and run on their timer while levels come in.
    auto* waves = room().getWaveManager();
    ASSERT_NE (waves, nullptr);
    EXPECT_TRUE (window->getScalingWatcher()->listeners.contains (waves));
    command (postLevels (false));
    ASSERT_TRUE (pumpUntil ([&] { return button (5).getIndicator()->getAlpha() > 0.0f; }, generousWaitMs));

    // Closing the main window asks to quit; the application then ends with the room view built
    // and its waves registered with the window (AddressSanitizer watches this teardown).
    window->closeButtonPressed();
    EXPECT_TRUE (ApplicationFixture::hasQuit());
    input.reset();
    fixture->shutdown();
    fixture.reset();
}
} // namespace
} // namespace corvane::test
