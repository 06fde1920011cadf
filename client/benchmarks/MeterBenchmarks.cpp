// One second of meter traffic as a flagship sends it (11 frames of levels) and as the meters
// show it (25 animation frames), for the metering window's group of 16 meters and for the main
// window's bridge: the level writes, the frames, and every repaint they cause, painted into an
// image as the window would be.

#include "meters/BaseMeterComponent.h"
#include "meters/MeterBridge.h"
#include "model/IDs.h"
#include "testing/gui/DeviceTreeBuilder.h"
#include "testing/gui/ScopedTheme.h"

#include "controller/NetworkController.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int framesPerSecond = 25, levelMessagesPerSecond = 11, numMeters = 16;

/** Moving levels, different for every meter and message. */
juce::Array<juce::var> levelsOf (int message)
{
    juce::Array<juce::var> levels;

    for (int meter = 0; meter < numMeters; ++meter)
    {
        const auto level = -60.0 + 60.0 * std::abs (std::sin (message * 0.7 + meter * 0.3));
        levels.add ((int) (65535.0 * std::pow (10.0, level / 20.0)));
    }

    return levels;
}

/** Runs one second of traffic on a group inside `root`, painting each meter whose picture
    changed into `image`; returns the number of meter repaints. */
int runOneSecond (juce::Component& root, MeterGroupComponent& group, juce::Image& image, int& message)
{
    int repaints = 0;
    juce::Graphics g (image);

    for (int frame = 0; frame < framesPerSecond; ++frame)
    {
        // The messages spread over the frames as they arrive, about every 90 ms.
        if ((frame * levelMessagesPerSecond) / framesPerSecond !=
            ((frame + 1) * levelMessagesPerSecond) / framesPerSecond)
            group.meterGroupData (levelsOf (message++));

        for (int i = 0; i < group.getNumMeters(); ++i)
        {
            auto* meter = group.getMeter (i);
            const auto before = meter->getLitHeight();
            meter->timerCallback();

            // A changed bar repaints the meter; so does a rewritten value label.
            if (meter->getLitHeight() != before || meter->getFrameNumber() % 12 == 0)
            {
                ++repaints;
                juce::Graphics::ScopedSaveState saved (g);
                g.setOrigin (root.getLocalPoint (meter, juce::Point<int>()));
                g.reduceClipRegion (meter->getLocalBounds());
                meter->paintEntireComponent (g, false);
            }
        }
    }

    return repaints;
}

struct MeterSetUp
{
    corvane::test::ScopedTheme theme{VEX::ThemeId::dark};
    corvane::network::NetworkController controller{corvane::network::NetworkConfiguration ("_servus._test"),
                                                   {1, corvane::network::NodeType::ControlClient, "bench", false, 0}};
    shared::MeterClient meterClient{controller};
};

void BM_MeteringWindowGroupOneSecond (benchmark::State& state)
{
    MeterSetUp setUp;
    std::vector<shared::MeterDescription> meters;

    for (int i = 0; i < numMeters; ++i)
        meters.emplace_back ("M" + juce::String (i + 1));

    MeterGroupComponent group (shared::MeterGroupDescription ("Post PPM", numMeters, meters, 1), 1, 1,
                               MeterGroupComponent::METERING_WINDOW);
    group.setSize (1000, 300);
    juce::Image image (juce::Image::ARGB, 1000, 300, true);
    int message = 0;
    long long repaints = 0;

    for (auto _ : state)
        repaints += runOneSecond (group, group, image, message);

    state.counters["repaints_per_s"] = benchmark::Counter ((double) repaints / (double) state.iterations());
}

void BM_MainWindowBridgeOneSecond (benchmark::State& state)
{
    MeterSetUp setUp;
    auto node = corvane::test::DeviceTreeBuilder::build (corvane::test::DeviceTreeBuilder::Model::flagship);
    auto meters = node.getChildWithName (shared::IDs::Devices).getChild (0).getChildWithName (shared::IDs::Meters);
    MeterBridge bridge (setUp.meterClient, MeterGroupComponent::MAIN_WINDOW);
    bridge.setMeterDescriptions (meters);
    bridge.setSize (1000, 300);

    if (bridge.getGroup() == nullptr)
    {
        state.SkipWithError ("no meter group");
        return;
    }

    juce::Image image (juce::Image::ARGB, 1000, 300, true);
    int message = 0;
    long long repaints = 0;

    for (auto _ : state)
        repaints += runOneSecond (bridge, *bridge.getGroup(), image, message);

    state.counters["repaints_per_s"] = benchmark::Counter ((double) repaints / (double) state.iterations());
}
} // namespace

BENCHMARK (BM_MeteringWindowGroupOneSecond)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MainWindowBridgeOneSecond)->Unit (benchmark::kMillisecond);
