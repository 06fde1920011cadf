// What one structural change of a device tree (a child added or removed anywhere in it) costs the
// client's bound controls: the main component, the mixer and the EQ window's editor bound to a
// flagship, every control watching its param through the tree's one structure hub, some of them
// watching a param that has gone. Each iteration is one change: a param added to an output
// channel, or removed from it again.

#include "accessibility/AccessibilityModelAnnouncer.h"
#include "controller/NetworkController.h"
#include "devices/NetworkDeviceClient.h"
#include "eqeditor/EqPanel.h"
#include "main/MainComponent.h"
#include "meters/MeterClient.h"
#include "mixer/MixerComponent.h"
#include "model/IDs.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"
#include "widgets/TreeStructureHub.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::TestDevice;

/** How many controls of these windows are disabled: a control whose param has gone is. The child
    components of a disabled control, disabled with it, are not counted. */
int countDisabled (std::initializer_list<const juce::Component*> windows)
{
    std::function<int (const juce::Component&)> count = [&count] (const juce::Component& component)
    {
        if (!component.isEnabled())
            return 1;

        auto disabled = 0;

        for (const auto* child : component.getChildren())
            disabled += count (*child);

        return disabled;
    };

    auto disabled = 0;

    for (const auto* window : windows)
        disabled += count (*window);

    return disabled;
}

void BM_StructuralChangeUnderBoundWindows (benchmark::State& state)
{
    corvane::test::ScopedTheme theme{VEX::ThemeId::dark};
    corvane::network::NetworkController controller{
        corvane::network::NetworkConfiguration ("_servus._test"),
        corvane::network::NodeState{0, corvane::network::NodeType::ControlClient, "bench", false, 0}};
    shared::MeterClient meterClient{controller};
    shared::NetworkDeviceClient deviceClient{controller, nullptr, nullptr};
    juce::ValueTree uiState{"MainWindow"};
    ComponentCommandManager commands;
    TestDevice device;
    constexpr int output = 3;

    {
        MainComponent main (deviceClient, controller, meterClient, uiState, &commands);
        main.setSize (1260, 900);
        main.deviceUpdate (device.getDevice(), device.getService());
        MixerComponent mixer (meterClient, &commands);
        mixer.setSize (1900, 1000);
        mixer.setMixer (device.getSection (IDs::Mixer), device.getSection (IDs::Inputs), device.getService());

        // The EQ window's editor, bound as the window binds it, showing the output changed below.
        EqPanel eq (true, false, &commands, true);
        eq.setSize (640, 800);
        const auto outputs = device.getSection (IDs::Outputs);
        eq.setModel (device.getState(), TestDevice::findIndexed (outputs, IDs::Channel, 0), output, device.getService(),
                     nullptr);

        // The service withdraws the params of the master, the headphones and the output changed
        // below, and that output's first EQ band: the controls bound to them watch for their
        // params' return.
        const auto disabledBefore = countDisabled ({&main, &mixer, &eq});

        for (const auto withdrawn : {0, 17, 18, output})
            TestDevice::findIndexed (outputs, IDs::Channel, withdrawn).removeAllChildren (nullptr);

        auto channel = TestDevice::findIndexed (outputs, IDs::Channel, output);
        auto correction = TestDevice::findIndexed (device.getSection (IDs::RoomCorrection), IDs::Channel, output);
        correction.removeChild (correction.getChildWithName (IDs::Band), nullptr);
        const auto gone = countDisabled ({&main, &mixer, &eq}) - disabledBefore;
        const auto watches = TreeStructureHub::forRoot (channel)->getNumListeners();

        const juce::ValueTree extra (IDs::param, {{IDs::name, "Extra"}, {IDs::value, 0}});
        auto added = false;

        for (auto _ : state)
        {
            if (added)
                channel.removeChild (extra, nullptr);
            else
                channel.appendChild (extra, nullptr);

            added = !added;
        }

        state.counters["watches"] = (double) watches;
        state.counters["gone"] = (double) gone;
        main.deviceUpdate ({}, {});
    }

    AccessibilityModelAnnouncer::deviceUpdate ({}, {});
}
} // namespace

BENCHMARK (BM_StructuralChangeUnderBoundWindows)->Unit (benchmark::kMicrosecond);
