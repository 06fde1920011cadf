// The client's real application on the test host's simulated flagship, unplugged at the host and
// plugged back: the service publishes a new unit, and the main window binds its controls to it,
// so that a user's click on them reaches the unit plugged back at the service.

#include "ApplicationScenario.h"

#include "main/ControlBar.h"
#include "panels/MasterPanel.h"
#include "testing/gui/TestDevice.h"
#include "widgets/ParameterTextButton.h"

#include <functional>
#include <vector>

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

/** The host's flagship shown in the application's main window, and client B, which reads what the
    service holds of it. */
class UnitPluggedBackEndToEnd : public ApplicationAndClientBScenario
{
protected:
    /** A switch of the main window and the param it is bound to, in a device's `State`. */
    struct BoundSwitch
    {
        const char* name;
        std::function<ParameterTextButton&()> button;
        std::function<juce::ValueTree (const juce::ValueTree& state)> param;
    };

    std::vector<BoundSwitch> switches()
    {
        return {
            {"BYPASS",
             [this]() -> ParameterTextButton& { return window->getMainComponent().getControlBar().getBypassButton(); },
             [] (const juce::ValueTree& state)
             { return state.getChildWithName (IDs::RoomCorrection).getChildWithProperty (IDs::name, IDs::bypass); }},
            {"the master section's M",
             [this]() -> ParameterTextButton& { return content().getMasterPanel().getMuteButton(); },
             [] (const juce::ValueTree& state)
             {
                 return ServiceClient::findParam (
                     TestDevice::findIndexed (state.getChildWithName (IDs::Outputs), IDs::Channel, 0), IDs::mute);
             }},
        };
    }
};

TEST_F (UnitPluggedBackEndToEnd, ItsControlsAreBoundAgainAndAClickReachesTheUnitPluggedBack)
{
    const auto& application = fixture->getApplication();
    const auto former = application.getDeviceTree();

    for (const auto& bound : switches())
        ASSERT_TRUE (bound.button().isEnabled()) << bound.name;

    command ("unplug " + location);
    ASSERT_TRUE (pumpUntil ([&] { return !application.getDeviceTree().isValid(); }, generousWaitMs));
    ASSERT_TRUE (waitForDevices ({b.get()}, 0));

    for (const auto& bound : switches())
        EXPECT_FALSE (bound.button().isEnabled()) << bound.name << " takes clicks while no unit is shown";

    ASSERT_TRUE (plugAndWaitForPublication ("plug flagship e 114 " + location));
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto shown = application.getDeviceTree();
            return shown.isValid() && shown != former && showsDevice();
        },
        generousWaitMs));
    ASSERT_TRUE (waitForDevices ({b.get()}, 1));

    for (const auto& bound : switches())
    {
        SCOPED_TRACE (bound.name);
        auto& button = bound.button();

        if (!pumpUntil ([&] { return button.isEnabled(); }, generousWaitMs))
        {
            ADD_FAILURE() << "the control was not bound to the unit plugged back";
            continue;
        }

        const auto atService = [&] { return bound.param (stateAtB())[IDs::value]; };
        ASSERT_FALSE (atService().isVoid());
        const auto before = (bool) atService();
        input->click (button);
        EXPECT_TRUE (pumpUntil ([&] { return (bool) atService() != before; }, generousWaitMs))
            << "the click did not reach the unit plugged back";
        EXPECT_EQ ((bool) bound.param (applicationState())[IDs::value], !before);
        EXPECT_EQ (button.getToggleState(), !before);
    }
}
} // namespace
} // namespace corvane::test
