// What one structural change of a device tree (a child added or removed anywhere in it) costs the
// client's bound controls: the main component and the mixer bound to a flagship, every control
// watching its param through the tree's one structure hub. Each iteration adds a param to an
// output channel and removes it again: two changes.

#include "accessibility/AccessibilityModelAnnouncer.h"
#include "controller/NetworkController.h"
#include "devices/NetworkDeviceClient.h"
#include "main/MainComponent.h"
#include "meters/MeterClient.h"
#include "mixer/MixerComponent.h"
#include "model/IDs.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"
#include "widgets/TreeStructureHub.h"

#include <benchmark/benchmark.h>

namespace
{
namespace IDs = shared::IDs;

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
    corvane::test::TestDevice device;

    {
        MainComponent main (deviceClient, controller, meterClient, uiState, &commands);
        main.setSize (1260, 900);
        main.deviceUpdate (device.getDevice(), device.getService());
        MixerComponent mixer (meterClient, &commands);
        mixer.setSize (1900, 1000);
        mixer.setMixer (device.getSection (IDs::Mixer), device.getSection (IDs::Inputs), device.getService());

        auto channel = corvane::test::TestDevice::findIndexed (device.getSection (IDs::Outputs), IDs::Channel, 3);
        const auto watches = TreeStructureHub::forRoot (channel)->getNumListeners();

        for (auto _ : state)
        {
            channel.appendChild (juce::ValueTree (IDs::param, {{IDs::name, "Extra"}, {IDs::value, 0}}), nullptr);
            channel.removeChild (channel.getNumChildren() - 1, nullptr);
        }

        state.counters["watches"] = (double) watches;
        main.deviceUpdate ({}, {});
    }

    AccessibilityModelAnnouncer::deviceUpdate ({}, {});
}
} // namespace

BENCHMARK (BM_StructuralChangeUnderBoundWindows)->Unit (benchmark::kMicrosecond);
