#include "ComposedWindows.h"

#include "accessibility/AccessibilityModelAnnouncer.h"
#include "eqeditor/EqWindow.h"
#include "main/MainComponent.h"
#include "meters/BaseMeterComponent.h"
#include "meters/MeterTimeLineComponent.h"
#include "meters/MeterWindow.h"
#include "mixer/MixerWindow.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "room/RoomPanel.h"
#include "settings/SystemPanel.h"
#include "testing/MessagePump.h"
#include "testing/gui/FixedDisplays.h"
#include "testing/gui/MeterFeeder.h"
#include "testing/gui/ScriptedAnnouncementSink.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;
using test::TestDevice;

/** What every window needs besides the device: the display it is placed on, the peer layer's
    controller (never started), the meter client and a command manager. The display is a fixed
    one of the test command's 1920 x 1080, not the screen the tests run on, so that a window that
    fits itself to its display (the mixer window widened to its strips) is pictured the same on
    every screen. */
struct Surroundings
{
    test::FixedDisplays display{test::FixedDisplays::makeDisplay ({0, 0, 1920, 1080}, 1.0, true)};
    TestDevice device;
    network::NetworkController controller{network::NetworkConfiguration ("_servus._test"),
                                          {1, network::NodeType::ControlClient, "readability", false, 0}};
    shared::MeterClient meterClient{controller};
    juce::ApplicationCommandManager commands;
};

/** Levels that light both segments of a meter: every other meter near full scale. */
void setLevels (juce::Component& component, int& count)
{
    for (auto* child : component.getChildren())
    {
        if (auto* meter = dynamic_cast<BaseMeterComponent*> (child))
            meter->setTargetLevel (count++ % 2 == 0 ? -3.0 : -20.0);

        setLevels (*child, count);
    }
}

void showLevels (juce::Component& component)
{
    int count = 0;
    setLevels (component, count);
    ComposedWindows::stepMeters (component);
}

/** The window's content as its top-level window composes it. */
juce::Component& contentOf (juce::ResizableWindow& window)
{
    auto* content = window.getContentComponent();
    return content != nullptr ? *content : static_cast<juce::Component&> (window);
}
} // namespace

void ComposedWindows::stepMeters (juce::Component& component)
{
    for (auto* child : component.getChildren())
    {
        if (auto* meter = dynamic_cast<BaseMeterComponent*> (child))
            meter->timerCallback();

        if (auto* history = dynamic_cast<MeterTimeLineComponent*> (child))
            history->timerCallback();

        stepMeters (*child);
    }
}

namespace
{
/** What the main window's content shows once composed: the component a user looks at on that
    page (the system panel covers the content panel below the control bar) and the page's name. */
using MainWindowShown =
    std::function<void (MainComponent&, Surroundings&, juce::Component& page, const juce::String& pageName)>;

enum class Page
{
    speakers,
    setup,
    system
};

/** The main window's content in each of the pages given (by default all three), each composed
    afresh, as a user who opened it finds it: the test device prepared first, the content at the
    given size. */
void composeMainWindow (juce::Point<int> size, const std::function<void (TestDevice&)>& prepare,
                        const MainWindowShown& shown,
                        std::initializer_list<Page> pages = {Page::speakers, Page::setup, Page::system})
{
    for (const auto page : pages)
    {
        Surroundings around;
        test::ScriptedAnnouncementSink silence{[] (const juce::String&, auto) {}};
        shared::NetworkDeviceClient deviceClient (around.controller, nullptr, nullptr);
        juce::ValueTree uiState ("MainWindow");
        ComponentCommandManager commands;
        prepare (around.device);

        {
            MainComponent main (deviceClient, around.controller, around.meterClient, uiState, &commands);
            main.setSize (size.x, size.y);
            main.deviceUpdate (around.device.getDevice(), around.device.getService());

            if (page == Page::setup)
                main.getContentPanel().getRoomPanel().setupButton.onClick();
            else if (page == Page::system)
                main.getControlBar().getSystemButton().onClick();

            EXPECT_TRUE (
                test::pumpUntil ([&] { return !main.isAnimating() && !main.getContentPanel().isAnimating(); }));

            if (page == Page::speakers)
                shown (main, around, main, "SPEAKERS");
            else if (page == Page::setup)
                shown (main, around, main, "SETUP");
            else if (auto* system = main.getSystemPanel())
                shown (main, around, *system, "SYSTEM");
        }

        AccessibilityModelAnnouncer::deviceUpdate ({}, {});
    }
}

/** Sets each output's param of that name (Mute, Solo) on. */
void switchOn (TestDevice& device, const std::vector<int>& outputs, const juce::String& name)
{
    for (const auto index : outputs)
        TestDevice::findParam (TestDevice::findIndexed (device.getSection (IDs::Outputs), IDs::Channel, index), name)
            .setProperty (IDs::value, true, nullptr);
}
} // namespace

void ComposedWindows::visitMainWindow (const Visitor& visit)
{
    composeMainWindow (
        {1260, 840},
        [] (TestDevice& device)
        {
            // Two speakers muted and one soloed, so that the room shows every state of a speaker.
            switchOn (device, {2, 9}, "Mute");
            switchOn (device, {5}, "Solo");

            // A second profile beside the active one, so that the list shows an inactive name.
            auto second = TestDevice::findIndexed (device.getSection (IDs::Profiles), IDs::Profile, 1);
            TestDevice::findParam (second, IDs::ProfileName).setProperty (IDs::value, "STUDIO", nullptr);
            TestDevice::findParam (second, IDs::ProfileValid).setProperty (IDs::value, 1, nullptr);
            TestDevice::findParam (second, IDs::ProfileIndex).setProperty (IDs::value, 1, nullptr);
        },
        [&visit] (MainComponent& main, Surroundings&, juce::Component& page, const juce::String& pageName)
        {
            showLevels (main);
            visit (page, "main window, " + pageName);
        });
}

void ComposedWindows::visitSystemPagesAtOpeningSize (const Visitor& visit)
{
    bool opened = false;
    composeMainWindow (
        {defaultContentWidth, defaultContentHeight},
        [] (TestDevice& device)
        {
            // The manual target chosen: the renderer page shows its three rows.
            device.getSection (IDs::Renderers)
                .appendChild (juce::ValueTree (IDs::param)
                                  .setProperty (IDs::name, IDs::customTargetAddress, nullptr)
                                  .setProperty (IDs::value, "192.168.100.200", nullptr),
                              nullptr);
        },
        [&visit, &opened] (MainComponent& main, Surroundings&, juce::Component&, const juce::String&)
        {
            auto* system = main.getSystemPanel();
            opened = true;
            const auto tabs = system->getTabNames();

            for (int i = 0; i < tabs.size(); ++i)
            {
                system->setCurrentTabIndex (i);

                if (auto* page = system->getCurrentContentComponent())
                    visit (*page, "SYSTEM, " + tabs[i]);
            }
        },
        {Page::system});

    if (!opened)
        ADD_FAILURE() << "the SYSTEM page did not open";
}

namespace
{
/** The service's meter frames as the mixer's meters and histories take them in, one frame per
    period of the histories: levels that rise and fall across the meters' range, every meter a
    little apart from the next, so that every history shows bars of every height. */
void feedMixerMeters (network::NetworkController& controller, const juce::ValueTree& mixer, juce::Component& window)
{
    const auto node = shared::ValueTreeHelpers::getParentOfType (mixer, IDs::Node);
    const auto device = shared::ValueTreeHelpers::getParentOfType (mixer, IDs::Device);
    test::MeterFeeder feeder (controller);
    // More periods than the widest history keeps.
    constexpr int periods = 120, groups = 8, metersPerGroup = 64;

    for (int period = 0; period < periods; ++period)
    {
        test::MeterFeeder::Frame frame;

        for (int group = 0; group < groups; ++group)
        {
            juce::Array<juce::var> levels;

            for (int meter = 0; meter < metersPerGroup; ++meter)
            {
                const auto decibels = -33.0 + 32.0 * std::sin (0.35 * period + 0.4 * meter);
                levels.add (juce::roundToInt (65535.0 * std::pow (10.0, decibels / 20.0)));
            }

            frame.push_back (levels);
        }

        feeder.send ((juce::int64) node[IDs::uid], (int) device[IDs::key], frame);

        // The last period is ended by the levels shown below.
        if (period < periods - 1)
            ComposedWindows::stepMeters (window);
    }
}
} // namespace

void ComposedWindows::visitMixerWindow (const Visitor& visit)
{
    Surroundings around;

    // The CUE A mix muted, as a user would see it after muting it.
    const auto mixer = around.device.getSection (IDs::Mixer);
    auto cueA = TestDevice::findIndexed (mixer, IDs::Mix, 1);
    shared::ValueTreeHelpers::getParameter (cueA, IDs::mute, false).setProperty (IDs::value, true, nullptr);

    // The pointer is left below the window, where it hovers over nothing: a control under it would
    // show its hover state.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (
            display->totalArea.getBottomRight().toFloat() - juce::Point<float> (1.0f, 1.0f));

    // The window at its default size, which the window manager widens to show the strips, as far
    // as the fixed display allows.
    juce::ValueTree state ("MixerWindow");
    state.setProperty ("windowX", 0, nullptr)
        .setProperty ("windowY", 0, nullptr)
        .setProperty ("windowWidth", 640, nullptr)
        .setProperty ("windowHeight", 800, nullptr);
    MixerWindow window (state, {}, &around.commands, around.meterClient);
    auto outputs = around.device.getSection (IDs::Outputs);
    auto masterInput = around.device.getSection (IDs::RoomCorrection).getChildWithName (IDs::MasterInput);
    window.setMixer (mixer, around.device.getSection (IDs::Inputs), around.device.getService());
    window.setOutputs (outputs, around.device.getService());
    window.setMonitorInput (masterInput, around.device.getService());
    window.setBounds (0, 0, 640, 800);
    window.fitVisibleStrips();
    EXPECT_TRUE (test::pumpUntil ([&] { return !window.isResizing(); }));

    // The optical inputs hidden by their eye, as a user who put them away sees the window.
    if (auto* mixerComponent = window.getMixerComponent())
    {
        auto& eye = mixerComponent->getMonitoring().getOptEye();
        eye.triggerClick();
        // The click flashes the eye down for a moment; the picture shows it at rest.
        EXPECT_TRUE (test::pumpUntil (
            [&]
            { return !eye.getToggleState() && eye.getState() == juce::Button::buttonNormal && !window.isResizing(); }));
    }

    feedMixerMeters (around.controller, mixer, window);
    showLevels (window);
    visit (contentOf (window), "mixer window");
}

void ComposedWindows::visitMeteringWindow (const Visitor& visit)
{
    Surroundings around;
    juce::ValueTree state ("MeteringWindow");
    MeterWindow window (around.meterClient, state, {});
    auto meters = around.device.getDevice().getChildWithName (IDs::Meters);
    window.setMeter (meters);
    window.setSize (1000, 700);
    showLevels (window);
    visit (contentOf (window), "metering window");
}

void ComposedWindows::visitEqWindow (const Visitor& visit)
{
    Surroundings around;
    juce::ValueTree state ("EqWindow");
    EqWindow window (state, &around.commands, {});
    const auto deviceState = around.device.getState();
    // Output 3, which the window shows when nothing was chosen before; the chooser reports it
    // once more after the current event.
    window.setModel (deviceState, deviceState.getChildWithName (IDs::Outputs).getChildWithProperty (IDs::index, 0), 3,
                     around.device.getService());
    window.setSize (800, 600);
    test::pumpPosted (2);
    visit (contentOf (window), "EQ window");
}

namespace
{
/** A level for every meter of every group of the device, as the service sends them: every
    other meter near full scale, the others at -20 dB, all of them signal for the waves. */
test::MeterFeeder::Frame levelsOf (const juce::ValueTree& device)
{
    test::MeterFeeder::Frame frame;
    int count = 0;

    for (const auto& group : device.getChildWithName (IDs::Meters))
    {
        juce::Array<juce::var> levels;

        for (int i = 0; i < group.getNumChildren(); ++i)
            levels.add (count++ % 2 == 0 ? 46396 : 6554); // -3 dB, -20 dB

        frame.push_back (levels);
    }

    return frame;
}

/** Every room view's wave manager below `component`: the content panel's, and the AES routing
    page's while it shows. */
void findWaves (juce::Component& component, std::vector<OutputWaveManager*>& found)
{
    for (auto* child : component.getChildren())
    {
        if (auto* room = dynamic_cast<RoomPanel*> (child); room != nullptr && room->getWaveManager() != nullptr)
            found.push_back (room->getWaveManager());

        findWaves (*child, found);
    }
}

/** The levels of a test device fed, frame by frame, to a main window's meters and waves. */
class FedSignal : public ComposedWindows::Signal
{
public:
    FedSignal (network::NetworkController& controller, const juce::ValueTree& device, juce::Component& mainToFeed)
        : feeder (controller)
        , frame (levelsOf (device))
        , nodeUid ((juce::int64) shared::ValueTreeHelpers::getParentOfType (device, IDs::Node)[IDs::uid])
        , deviceKey ((int) device[IDs::key])
        , main (mainToFeed)
    {
        findWaves (main, waves);

        // The waves step only when told to, so that each picture shows a known frame.
        for (auto* manager : waves)
            manager->getFrameClock().stop();

        // Signal for longer than one activity check: every wave fades in.
        for (int i = 0; i * tickMs <= OutputWaveManager::checkIntervalMs; ++i)
            nextFrame();

        for (auto* manager : waves)
            manager->getAnimator().cancelAllAnimations (true);
    }

    void nextFrame() override
    {
        feeder.send (nodeUid, deviceKey, frame);
        ComposedWindows::stepMeters (main);

        for (auto* manager : waves)
            manager->timerCallback();
    }

    int getFramesPerCycle() const override { return waves.empty() ? 0 : waves.front()->getFrameCount(); }

private:
    /** The waves' tick at the room view's 25 a second. */
    static constexpr int tickMs = 40;

    test::MeterFeeder feeder;
    test::MeterFeeder::Frame frame;
    juce::int64 nodeUid;
    int deviceKey;
    juce::Component& main;
    std::vector<OutputWaveManager*> waves;
};
} // namespace

void ComposedWindows::visitMainWindowPlaying (const PlayingVisitor& visit)
{
    visitMainWindowPlaying (visit, Speakers{});
}

void ComposedWindows::visitMainWindowPlaying (const PlayingVisitor& visit, const Speakers& scene)
{
    composeMainWindow (
        {defaultContentWidth, defaultContentHeight},
        [&scene] (TestDevice& device)
        {
            switchOn (device, scene.muted, "Mute");
            switchOn (device, scene.soloed, "Solo");
        },
        [&visit] (MainComponent& main, Surroundings& around, juce::Component& page, const juce::String& pageName)
        {
            FedSignal signal (around.controller, around.device.getDevice(), main);
            visit (page, "main window at default size, " + pageName, signal);
        });
}

void ComposedWindows::visitAll (const Visitor& visit)
{
    visitMainWindow (visit);
    visitMixerWindow (visit);
    visitMeteringWindow (visit);
    visitEqWindow (visit);
}
} // namespace corvane::gallery
