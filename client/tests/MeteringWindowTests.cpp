// The metering window inside the real application: opened by the main window's bridge button and
// by the window manager, brought forward by a second request, fed on device updates, and leaving
// no meter listener behind when it closes.

#include "testing/gui/ApplicationFixture.h"
#include "testing/gui/DeviceTreeBuilder.h"

#include "meters/MeterWindow.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/gui/FixedDisplays.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::ApplicationFixture;
using corvane::test::DeviceTreeBuilder;

/** Windows take the display: the fixture's name puts the tests under its lock. */
struct MeterWindowTestInApplication : ::testing::Test
{
    WindowManager& manager() { return *fixture.getApplication().getWindowManager(); }
    shared::MeterClient& meterClient() { return fixture.getApplication().getMeterClient(); }
    MeterWindow* meteringWindow()
    {
        return dynamic_cast<MeterWindow*> (manager().getWindowWithID (Window::IDs::MeteringWindow));
    }

    corvane::test::FixedDisplays layout{corvane::test::FixedDisplays::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};
    ApplicationFixture fixture;
    juce::ValueTree node = DeviceTreeBuilder::build (DeviceTreeBuilder::Model::flagship);
    juce::ValueTree device = node.getChildWithName (IDs::Devices).getChildWithName (IDs::Device);
};

TEST_F (MeterWindowTestInApplication, OpenedByTheBridgeOnceAndClosedWithoutListeners)
{
    fixture.initialise();
    fixture.getApplication().deviceUpdate (device);
    const auto before = meterClient().getNumListeners();

    // The main window's bridge asks the window manager.
    {
        MeterBridge bridge (meterClient(), MeterGroupComponent::MAIN_WINDOW);
        bridge.getMeteringWindowButton().triggerClick();
        ASSERT_TRUE (corvane::test::pumpUntil ([&] { return meteringWindow() != nullptr; }));
    }

    auto* window = meteringWindow();
    EXPECT_EQ (window->getName(), "METERING");
    EXPECT_EQ (window->getMeterBridge()->getNumMeters(), 16);
    EXPECT_EQ (window->getMeterBridge()->getGroup()->getText(), "Pre PPM");
    EXPECT_EQ (meterClient().getNumListeners(), before + 1);

    // A second request brings the same window forward.
    manager().showWindow (Window::IDs::MeteringWindow);
    EXPECT_EQ (meteringWindow(), window);
    EXPECT_EQ (meterClient().getNumListeners(), before + 1);

    // A device update feeds it again, still one group.
    fixture.getApplication().deviceUpdate (device);
    EXPECT_EQ (meterClient().getNumListeners(), before + 1);

    window->userTriedToCloseWindow();
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return meteringWindow() == nullptr; }));
    EXPECT_EQ (meterClient().getNumListeners(), before);
}
} // namespace
