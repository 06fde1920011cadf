// The room view of the real application's main window, connected by itself to the test host's
// simulated flagship through zeroconf on loopback: clicks on the output buttons reach the device
// as mute and solo writes, alt-clicks clear them there, a mute made at the device's front panel
// shows on its button, levels on the POST group fade an output's wave in and out, and in setup
// mode a click selects the output in the main window's UI state and mutes nothing. The main
// window is kept as a picture per theme.

#include "testing/gui/ApplicationFixture.h"

#include "main/MainComponent.h"
#include "model/IDs.h"
#include "panels/RoomPanel.h"
#include "testing/MessagePump.h"
#include "testing/gui/InputDriver.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/TestArtefacts.h"
#include "testing/service/DeviceScenario.h"
#include "windows/MainWindow.h"
#include "windows/WindowDisplays.h"
#include "windows/WindowManager.h"

namespace corvane::test
{
namespace
{
const juce::String location ("1100000");

// The flagship's output unit holds each speaker's mute (selector 1, channel = output index); the
// solo unit its solo (selector 6).
constexpr int outputUnit = 15, muteSelector = 1, soloUnit = 70, soloSelector = 6;

/** The signed little-endian number a journal entry's data holds. */
int valueOf (const juce::var& entry)
{
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (entry["data"].toString());
    int value = 0;

    for (size_t i = bytes.getSize(); i-- > 0;)
        value = (value << 8) | (juce::uint8) bytes[i];

    return value;
}

/** Levels of the POST group: full scale on output 5 or silence everywhere. */
juce::String postLevels (bool silent)
{
    juce::Array<juce::var> levels;

    for (int i = 0; i < 16; ++i)
        levels.add (!silent && i == 4 ? 65535 : 0);

    return "meters " + location + " 15 0 " + juce::JSON::toString (juce::var (levels), true);
}

/** A flagship at the host, and the application in this process connected to its service. */
class RoomViewEndToEnd : public DeviceScenario
{
protected:
    void SetUp() override
    {
        DeviceScenario::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        plugAndWait ({"plug flagship e 114 " + location});
        fixture = std::make_unique<ApplicationFixture>();
        fixture->initialise();
        window = dynamic_cast<MainWindow*> (manager().getWindowWithID (Window::IDs::MainWindow));
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (pumpUntil ([this] { return room().getOutputButtons().size() == 16u; }, generousWaitMs))
            << fixture->logLines().joinIntoString ("\n");
        input = std::make_unique<InputDriver> (*window);
    }

    void TearDown() override
    {
        input.reset();
        fixture.reset();
        DeviceScenario::TearDown();
    }

    WindowManager& manager() { return *fixture->getApplication().getWindowManager(); }
    ContentPanel& content() { return window->getMainComponent().getContentPanel(); }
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

    /** The value writes the device received at that unit and selector, in order. */
    juce::Array<juce::var> writes (int unit, int selector, int channel)
    {
        const auto list = command ("journal " + location + " request=1 get=0 unit=" + juce::String (unit) +
                                   " cs=" + juce::String (selector) + " ch=" + juce::String (channel))
                              .json();
        return list.isArray() ? *list.getArray() : juce::Array<juce::var>();
    }

    /** Pumps until the latest write at that control holds `value`. */
    bool deviceHolds (int unit, int selector, int channel, int value)
    {
        return pumpUntil (
            [&]
            {
                const auto list = writes (unit, selector, channel);
                return !list.isEmpty() && valueOf (list.getLast()) == value;
            },
            generousWaitMs);
    }

    int muteWriteCount()
    {
        return command ("journal-count " + location + " request=1 get=0 unit=" + juce::String (outputUnit) +
                        " cs=" + juce::String (muteSelector))
            .payload.getIntValue();
    }

    void keepPicture (const juce::String& name)
    {
        ASSERT_TRUE (pumpUntil ([this] { return !content().isAnimating(); }, generousWaitMs));
        TestArtefacts::writePng (OffscreenRenderer::render (*window), name);
    }

    WindowDisplays::ScopedLayout layout{WindowDisplays::ScopedLayout::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};
    std::unique_ptr<ApplicationFixture> fixture;
    MainWindow* window = nullptr;
    std::unique_ptr<InputDriver> input;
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
    pumpFor (300);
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

    for (const auto theme : {VEX::ThemeId::dark, VEX::ThemeId::light})
    {
        manager().setTheme (theme);
        keepPicture (juce::String ("room-view-end-to-end-") + (theme == VEX::ThemeId::dark ? "dark" : "light"));
    }

    manager().setTheme (VEX::ThemeId::dark);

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

    // SETUP, then a click on output 7: the selection goes into the main window's UI state, and
    // nothing is muted.
    const auto mutesBefore = muteWriteCount();
    input->click (room().setupButton);
    ASSERT_TRUE (
        pumpUntil ([&] { return room().getSetupPanelVisibilityState() && !content().isAnimating(); }, generousWaitMs));
    input->click (button (7));
    const auto uiState = manager().getUiStateForWindow (Window::IDs::MainWindow);
    EXPECT_EQ ((int) uiState[UI::IDs::OutputSelected], 7);
    EXPECT_EQ ((int) uiState[UI::IDs::OutputGroupSelected], (int) button (7).getGroupId());
    EXPECT_TRUE (button (7).getSelectedState());
    EXPECT_TRUE (button (7).shouldPaintHalo());
    pumpFor (300);
    EXPECT_EQ (muteWriteCount(), mutesBefore);
    EXPECT_FALSE (button (7).getMutedState());
    keepPicture ("room-view-end-to-end-setup-dark");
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
