// The meters: the three bar variants at fixed levels, the history meter over a ramp, the main
// window's bridge with a highlighted output, with and without the renderer's format, and the
// metering window's bridge with 16 and with 3 meters.

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "controller/NetworkController.h"
#include "meters/ExtendedMeterComponent.h"
#include "meters/MeterBridge.h"
#include "meters/MeterComponent.h"
#include "meters/MeterLevels.h"
#include "meters/MeterTimeLineComponent.h"
#include "meters/MixerWindowMeterComponent.h"
#include "model/IDs.h"
#include "testing/gui/DeviceTreeBuilder.h"
#include "values/LookupTableValueModelFactory.h"
#include "values/ValueModelHelpers.h"

#include <cmath>

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;

/** Runs one frame of a meter once it has its size, so that the bar shows the level at once. */
class SteppedMeter : public juce::Component
{
public:
    // The level is set before the meter has any size. The frame that applies it runs in resized().
    SteppedMeter (std::unique_ptr<BaseMeterComponent> meterToShow, double level)
        : meter (std::move (meterToShow))
    {
        meter->setTargetLevel (level);
        addAndMakeVisible (*meter);
    }

    void resized() override
    {
        meter->setBounds (getLocalBounds());
        // Steps one frame by hand so that the bar shows the level without any timer having run.
        meter->timerCallback();
    }

private:
    std::unique_ptr<BaseMeterComponent> meter;
};

/** A history meter that has seen a rising ramp from silence to above full scale. */
class RampedHistory : public juce::Component
{
public:
    RampedHistory() { addAndMakeVisible (history); }

    void resized() override
    {
        history.setBounds (getLocalBounds());
        // The ramp feeds exactly as many values as the meter can hold, so every point holds a ramp
        // value.
        const auto points = history.getMaximumNumberOfPoints();

        for (int i = 0; i < points; ++i)
        {
            // The level goes from -70 dB at i = 0 to -70 + 73 = +3 dB at the last point. jmax
            // keeps the divisor at least 1 when there is a single point.
            const auto level = -70.0 + 73.0 * i / juce::jmax (1, points - 1);
            // Converts dB to linear amplitude on a 65535 full scale. For example, 0 dB gives
            // 65535, -20 dB gives 6553.5 and +3 dB gives about 92571.
            history.addMeterValue ((float) (65535.0 * std::pow (10.0, level / 20.0)));
            // Runs a frame after each value so that each value is taken in before the next one
            // arrives.
            history.timerCallback();
        }
    }

private:
    MeterTimeLineComponent history;
};

/** Levels of a row of meters: a falling ramp from full scale, one meter above it. */
double levelOf (int index)
{
    // Index 0 gives 0 dB, 1 gives -4, 2 gives +3, 3 gives -12 and 4 gives -16, falling 4 dB per
    // index after that.
    return index == 2 ? 3.0 : -4.0 * index;
}

/** A bridge on the flagship's tree with every bar at its level, run for one frame. */
class SteppedBridge : public juce::Component
{
public:
    SteppedBridge (shared::MeterClient& client, MeterGroupComponent::STYLE style, int meters, bool withFormat)
        : bridge (client, style)
    {
        // The meter descriptions of the first device in the flagship tree.
        auto meterTree = node.getChildWithName (IDs::Devices).getChild (0).getChildWithName (IDs::Meters);

        // Removes children from the end until each group has at most the requested number of
        // meters. A group that is already smaller is left as it is.
        for (auto group : meterTree)
            while (group.getNumChildren() > meters)
                group.removeChild (group.getNumChildren() - 1, nullptr);

        // Runs after the trimming, so the bridge sees only the meters that remain.
        bridge.setMeterDescriptions (meterTree);

        if (style == MeterGroupComponent::MAIN_WINDOW)
            bridge.setSelectedOutput (4, juce::Colour (0xff2a9df4));

        if (withFormat)
        {
            factory.addStrategy (std::make_shared<shared::LookupTableValueModelFactory>());
            auto service = shared::ValueModelService::make (factory);
            // The lookup model holds the two format names under key 900. The renderer param below
            // refers to it through that same key and selects value 1.
            service->createValueModel (shared::ValueModelHelpers::buildLookupVmDescription ({"5.1.4", "7.1.4"}, 900));
            juce::ValueTree renderers (IDs::Renderers);
            renderers.appendChild (juce::ValueTree (IDs::param)
                                       .setProperty (IDs::name, IDs::monitoringFormat, nullptr)
                                       .setProperty (IDs::key, 900, nullptr)
                                       .setProperty (IDs::value, 1, nullptr),
                                   nullptr);
            // The factory is a member declared before the bridge, so it outlives the service the
            // bridge is given.
            bridge.setRendererFormat (renderers, service);
        }

        addAndMakeVisible (bridge);
    }

    void resized() override
    {
        bridge.setBounds (getLocalBounds());

        // If the bridge has no group yet, no levels are applied.
        if (auto* group = bridge.getGroup())
        {
            for (int i = 0; i < group->getNumMeters(); ++i)
            {
                group->getMeter (i)->setTargetLevel (levelOf (i));
                // One frame per meter, so each bar shows its level from levelOf at once.
                group->getMeter (i)->timerCallback();
            }
        }
    }

private:
    // Declared before the bridge, so the tree is built by the time the constructor body reads it.
    juce::ValueTree node = test::DeviceTreeBuilder::build (test::DeviceTreeBuilder::Model::flagship);
    shared::ValueModelFactory factory;
    MeterBridge bridge;
};

class MetersPage : public juce::Component
{
public:
    MetersPage()
    {
        const double levels[] = {-128.0, -30.0, -5.0, 0.0, 3.0};

        for (const auto level : levels)
        {
            // With zero decimals the captions read "-128 dB", "-30 dB", "-5 dB", "0 dB" and "3
            // dB".
            const auto caption = juce::String (level, 0) + " dB";
            const shared::MeterDescription description ("LTF");
            bars.add (std::make_unique<SteppedMeter> (std::make_unique<MeterComponent> (description, 0), level),
                      "bridge meter " + caption);
            // The third argument is true only for the 0 dB cell.
            bars.add (std::make_unique<SteppedMeter> (
                          std::make_unique<ExtendedMeterComponent> (description, 0, level == 0.0), level),
                      "window meter " + caption);
            bars.add (std::make_unique<SteppedMeter> (
                          std::make_unique<MixerWindowMeterComponent> (description, 0, true), level),
                      "mixer meter " + caption);
        }

        rows.add (std::make_unique<RampedHistory>(), "history meter over a ramp");
        rows.add (std::make_unique<SteppedBridge> (meterClient, MeterGroupComponent::MAIN_WINDOW, 16, false),
                  "main window bridge, output 5 highlighted");
        rows.add (std::make_unique<SteppedBridge> (meterClient, MeterGroupComponent::MAIN_WINDOW, 16, true),
                  "main window bridge with the renderer format");
        rows.add (std::make_unique<SteppedBridge> (meterClient, MeterGroupComponent::METERING_WINDOW, 16, false),
                  "metering window, 16 meters");
        rows.add (std::make_unique<SteppedBridge> (meterClient, MeterGroupComponent::METERING_WINDOW, 3, false),
                  "metering window, 3 meters");

        // Each grid is sized to its cells first. The rows grid is then placed below the bars, and
        // the page covers both.
        bars.fitToContent();
        rows.fitToContent();
        addAndMakeVisible (bars);
        addAndMakeVisible (rows);
        rows.setTopLeftPosition (0, bars.getHeight());
        setSize (juce::jmax (bars.getWidth(), rows.getWidth()), bars.getHeight() + rows.getHeight());
    }

private:
    // The controller is declared before the meter client, which is built from it. Members are
    // destroyed in reverse order, so the grids, whose bridges use the client, go first, then the
    // client, then the controller.
    network::NetworkController controller{network::NetworkConfiguration ("_servus._test"),
                                          {1, network::NodeType::ControlClient, "gallery", false, 0}};
    shared::MeterClient meterClient{controller};
    // Fifteen cells are added, three meter kinds for each of the five levels.
    GalleryGrid bars{15, 100, 340};
    GalleryGrid rows{1, 1500, 420};
};

// The page is built only when its factory runs.
const GalleryPageRegistration meters ("meters", [] { return std::make_unique<MetersPage>(); });
} // namespace
} // namespace corvane::gallery
