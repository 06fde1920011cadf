// One second of the mixer window's meter traffic as a flagship sends it: 11 frames of levels on
// the "Mixer Inputs" (24 levels) and "Mixer Outputs" (6 levels) groups, 25 animation frames of
// every strip and mix meter, the history's periods, and every repaint they cause, painted into
// an image as the window would be. Twelve slots and three mixes, at 1900 x 1000.

#include "controller/NetworkController.h"
#include "meters/MeterTimeLineComponent.h"
#include "mixer/MixerComponent.h"
#include "model/IDs.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int framesPerSecond = 25, levelMessagesPerSecond = 11, historyPeriodsPerSecond = 6;

/** Moving levels, different for every meter and message. */
juce::Array<juce::var> levelsOf (int count, int message)
{
    juce::Array<juce::var> levels;

    for (int meter = 0; meter < count; ++meter)
    {
        const auto level = -60.0 + 60.0 * std::abs (std::sin (message * 0.7 + meter * 0.3));
        levels.add ((int) (65535.0 * std::pow (10.0, level / 20.0)));
    }

    return levels;
}

void collect (juce::Component& parent, std::vector<BaseMeterComponent*>& meters,
              std::vector<MeterTimeLineComponent*>& histories)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* meter = dynamic_cast<BaseMeterComponent*> (child))
            meters.push_back (meter);
        else if (auto* history = dynamic_cast<MeterTimeLineComponent*> (child))
            histories.push_back (history);

        collect (*child, meters, histories);
    }
}

/** Whether any of the component shows inside `root`: it and every parent up to `root` visible,
    and its area not clipped away by them (the strips scrolled out of the viewport are not). */
bool showsWithin (juce::Component& component, juce::Component& root)
{
    auto area = root.getLocalArea (&component, component.getLocalBounds());

    for (auto* c = &component; c != nullptr && c != &root; c = c->getParentComponent())
    {
        if (!c->isVisible())
            return false;

        area = area.getIntersection (root.getLocalArea (c, c->getLocalBounds()));
    }

    return !area.isEmpty();
}

void paintInto (juce::Graphics& g, juce::Component& root, juce::Component& component)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (root.getLocalPoint (&component, juce::Point<int>()));
    g.reduceClipRegion (component.getLocalBounds());
    component.paintEntireComponent (g, false);
}

void BM_MixerWindowOneSecond (benchmark::State& state)
{
    corvane::test::ScopedTheme theme{VEX::ThemeId::dark};
    corvane::network::NetworkController controller{corvane::network::NetworkConfiguration ("_servus._test"),
                                                   {1, corvane::network::NodeType::ControlClient, "bench", false, 0}};
    shared::MeterClient meterClient{controller};
    corvane::test::TestDevice device;
    ComponentCommandManager commands;
    MixerComponent mixer (meterClient, &commands);
    mixer.setSize (1900, 1000);
    mixer.setMixer (device.getSection (shared::IDs::Mixer), device.getSection (shared::IDs::Inputs),
                    device.getService());

    std::vector<BaseMeterComponent*> meters;
    std::vector<MeterTimeLineComponent*> histories;
    collect (mixer, meters, histories);
    juce::Image image (juce::Image::ARGB, 1900, 1000, true);
    int message = 0;
    long long repaints = 0;

    for (auto _ : state)
    {
        juce::Graphics g (image);

        for (int frame = 0; frame < framesPerSecond; ++frame)
        {
            if ((frame * levelMessagesPerSecond) / framesPerSecond !=
                ((frame + 1) * levelMessagesPerSecond) / framesPerSecond)
            {
                mixer.getContainer().meterGroupData (levelsOf (24, message));
                mixer.getMixList().meterGroupData (levelsOf (6, message));
                ++message;
            }

            for (auto* meter : meters)
            {
                const auto before = meter->getLitHeight();
                meter->timerCallback();

                if (showsWithin (*meter, mixer) &&
                    (meter->getLitHeight() != before || meter->getFrameNumber() % 12 == 0))
                {
                    ++repaints;
                    paintInto (g, mixer, *meter);
                }
            }

            if ((frame * historyPeriodsPerSecond) / framesPerSecond !=
                ((frame + 1) * historyPeriodsPerSecond) / framesPerSecond)
                for (auto* history : histories)
                {
                    history->timerCallback();

                    if (showsWithin (*history, mixer))
                    {
                        ++repaints;
                        paintInto (g, mixer, *history);
                    }
                }
        }
    }

    state.counters["repaints_per_s"] = benchmark::Counter ((double) repaints / (double) state.iterations());
}
} // namespace

BENCHMARK (BM_MixerWindowOneSecond)->Unit (benchmark::kMillisecond);
