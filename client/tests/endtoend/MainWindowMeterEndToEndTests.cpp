// The meter bridge of the real application's main window, fed by the test host's simulated
// flagship: levels set at the device on the PRE group bring its bars up and back down after
// silence, POST shows the "Post PPM" group, and the bridge's button opens the metering window,
// whose 16 named meters show the same levels and values; closing it takes its group off the
// meter client. Both windows are kept as pictures per theme.

#include "ApplicationScenario.h"

#include "meters/ExtendedMeterComponent.h"
#include "meters/MeterComponent.h"
#include "meters/MeterWindow.h"
#include "model/IDs.h"

namespace corvane::test
{
namespace
{
class MainWindowMeters : public ApplicationScenario
{
protected:
    MeterBridge& bridge() { return content().getMeterBridge(); }
    shared::MeterClient& meterClient() { return fixture->getApplication().getMeterClient(); }

    MeterWindow* meteringWindow()
    {
        return dynamic_cast<MeterWindow*> (manager().getWindowWithID (Window::IDs::MeteringWindow));
    }

    /** Full scale on output 5, about -20 dB on output 1, silence elsewhere; or silence everywhere. */
    juce::String preLevels (bool silent) const
    {
        juce::Array<juce::var> levels;

        for (int i = 0; i < 16; ++i)
            levels.add (silent ? 0 : i == 4 ? 65535 : i == 0 ? 6554 : 0);

        return "meters " + location + " 14 0 " + juce::JSON::toString (juce::var (levels), true);
    }

    /** Whether a group's meters 4 and 0 are lit (full bar and part of it) and the others dark. */
    static bool showsPreLevels (MeterGroupComponent& group)
    {
        auto* loud = group.getMeter (4);
        auto* quieter = group.getMeter (0);
        return loud->getLitHeight() == loud->getBarArea().getHeight() && loud->getLitHeight() > 0 &&
               quieter->getLitHeight() > 0 && quieter->getLitHeight() < quieter->getBarArea().getHeight() &&
               group.getMeter (7)->getLitHeight() == 0;
    }

    static bool isDark (MeterGroupComponent& group)
    {
        for (int i = 0; i < group.getNumMeters(); ++i)
            if (group.getMeter (i)->getLitHeight() != 0)
                return false;

        return true;
    }
};

TEST_F (MainWindowMeters, LevelsAtTheDeviceReachTheBridgeAndTheMeteringWindow)
{
    ASSERT_TRUE (pumpUntil ([&] { return bridge().getNumMeters() == 16; }, generousWaitMs));
    auto* group = bridge().getGroup();
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (group->getText(), "Pre PPM");
    ASSERT_NE (dynamic_cast<MeterComponent*> (group->getMeter (0)), nullptr);

    // PRE levels at the device: the main window's bars rise there and nowhere else.
    command (preLevels (false));
    ASSERT_TRUE (pumpUntil ([&] { return showsPreLevels (*group); }, generousWaitMs))
        << group->getMeter (4)->getLitHeight() << " " << group->getMeter (0)->getLitHeight();
    EXPECT_NEAR (group->getMeter (0)->getTargetLevel(), -20.0, 0.01);
    EXPECT_NEAR (group->getMeter (4)->getTargetLevel(), 0.0, 0.01);

    keepPicturePerTheme (*window, "main-window-meters-");

    // Silence: the bars fall back.
    command (preLevels (true));
    ASSERT_TRUE (pumpUntil ([&] { return isDark (*group); }, generousWaitMs));

    // POST shows the other group.
    input->click (bridge().getPostButton());
    ASSERT_TRUE (pumpUntil ([&]
                            { return bridge().getGroup() != nullptr && bridge().getGroup()->getText() == "Post PPM"; },
                            generousWaitMs));
    EXPECT_EQ (bridge().getNumMeters(), 16);
    input->click (bridge().getPreButton());
    ASSERT_TRUE (pumpUntil (
        [&] { return bridge().getGroup() != nullptr && bridge().getGroup()->getText() == "Pre PPM"; }, generousWaitMs));
    group = bridge().getGroup();

    // The bridge's button opens the metering window: 16 named meters with the same levels and
    // their values.
    const auto listenersBefore = meterClient().getNumListeners();
    ASSERT_EQ (meteringWindow(), nullptr);
    input->click (bridge().getMeteringWindowButton());
    ASSERT_TRUE (pumpUntil ([&] { return meteringWindow() != nullptr; }, generousWaitMs));
    auto* metering = meteringWindow();
    auto* windowBridge = metering->getMeterBridge();
    ASSERT_NE (windowBridge, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return windowBridge->getNumMeters() == 16; }, generousWaitMs));
    auto* windowGroup = windowBridge->getGroup();
    EXPECT_EQ (windowGroup->getText(), "Pre PPM");
    EXPECT_EQ (meterClient().getNumListeners(), listenersBefore + 1);

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FALSE (windowGroup->getMeter (i)->getDescription().name.isEmpty()) << i;
        EXPECT_EQ (windowGroup->getMeter (i)->getDescription().name, group->getMeter (i)->getDescription().name);
    }

    command (preLevels (false));
    auto* loud = dynamic_cast<ExtendedMeterComponent*> (windowGroup->getMeter (4));
    auto* quieter = dynamic_cast<ExtendedMeterComponent*> (windowGroup->getMeter (0));
    ASSERT_TRUE (loud != nullptr && quieter != nullptr);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            return showsPreLevels (*windowGroup) && showsPreLevels (*group) && loud->getValueLabel().getText() == "0" &&
                   quieter->getValueLabel().getText() == "-19";
        },
        generousWaitMs))
        << loud->getValueLabel().getText() << " " << quieter->getValueLabel().getText();
    EXPECT_EQ (windowGroup->getMeter (0)->getTargetLevel(), group->getMeter (0)->getTargetLevel());

    keepPicturePerTheme (*metering, "main-window-metering-window-");

    // Closing the metering window takes its group off the meter client; the bridge keeps its own.
    metering->userTriedToCloseWindow();
    ASSERT_TRUE (pumpUntil ([&] { return meteringWindow() == nullptr; }, generousWaitMs));
    EXPECT_EQ (meterClient().getNumListeners(), listenersBefore);
    command (preLevels (true));
    EXPECT_TRUE (pumpUntil ([&] { return isDark (*group); }, generousWaitMs));
}
} // namespace
} // namespace corvane::test
