// The content panel: its layout by size and setup state, the focus order, what every device
// update hands each panel, the meter highlight, and the device commands it sends.

#include "commands/CommandManager.h"
#include "lookandfeel/VexReadableColours.h"
#include "main/ContentPanel.h"
#include "main/DeviceCommandSender.h"
#include "meters/BaseMeterComponent.h"
#include "meters/MeterGroupComponent.h"
#include "model/IDs.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"
#include "testing/network/ControllerPair.h"
#include "testing/publisher/TestDevicePublisher.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::DeviceTreeBuilder;
using corvane::test::TestDevice;
using Rect = juce::Rectangle<int>;

/** A content panel with the peer objects it needs, none of them started. */
struct ContentPanelFixture
{
    // Members are initialised in declaration order, so the controller must come before the two
    // clients that take it, and the panel must come last. The node state describes a control
    // client.
    ContentPanelFixture()
        : controller (corvane::network::NetworkConfiguration ("_servus._test"),
                      corvane::network::NodeState{0, corvane::network::NodeType::ControlClient, "test", false, 0})
        , meterClient (controller)
        , deviceClient (controller, nullptr, nullptr)
    {
    }

    // Declared first, so the theme is in force while the panel is built and is torn down only
    // after the panel.
    corvane::test::ScopedTheme theme{VEX::ThemeId::dark};
    corvane::network::NetworkController controller;
    shared::MeterClient meterClient;
    shared::NetworkDeviceClient deviceClient;
    juce::ValueTree uiState{"MainWindow"};
    ComponentCommandManager commands;
    // The panel takes references to every member above. Moving it higher would hand it members
    // that are not yet constructed.
    ContentPanel panel{deviceClient, controller, meterClient, uiState, &commands};
};

// The expected bounds for one window size. setupShownRoom and setupShown are the room and setup
// panels once the setup page has slid in.
struct LayoutCase
{
    int width, height;
    Rect monitor, groups, profiles, master, meters, room, setupShownRoom, setupShown;
};

// At 1260 x 840 the left column is 222 wide: monitor 0–248, profiles 248–655, groups 655–840.
// Across the top are master (222–638) and meters (638–1260), and the room fills the remaining 1038
// x 592. With setup shown, the room narrows to the master's 416 columns and setup takes the
// meters' 622.
TEST (ContentPanel, LaysOutThePanelsBySizeAndSetupState)
{
    const LayoutCase cases[] = {
        {1260,
         840,
         {0, 0, 222, 248},
         {0, 655, 222, 185},
         {0, 248, 222, 407},
         {222, 0, 416, 248},
         {638, 0, 622, 248},
         {222, 248, 1038, 592},
         {222, 248, 416, 592},
         {638, 248, 622, 592}},
        {1600,
         1000,
         {0, 0, 263, 275},
         {0, 815, 263, 185},
         {0, 275, 263, 540},
         {263, 0, 534, 275},
         {797, 0, 803, 275},
         {263, 275, 1337, 725},
         {263, 275, 534, 725},
         {797, 275, 803, 725}},
        {1260,
         600,
         {0, 0, 222, 177},
         {0, 422, 222, 178},
         {0, 177, 222, 245},
         {222, 0, 416, 177},
         {638, 0, 622, 177},
         {222, 177, 1038, 423},
         {222, 177, 416, 423},
         {638, 177, 622, 423}},
    };

    for (const auto& c : cases)
    {
        // Labels each failure with the size of the case that produced it.
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // A fresh fixture per case, so each case starts at the initial size with setup hidden.
        ContentPanelFixture f;
        auto& panel = f.panel;
        // The panel's size before any setSize call.
        EXPECT_EQ (panel.getBounds(), Rect (0, 0, 1260, 840)) << "initial size";
        panel.setSize (c.width, c.height);

        EXPECT_EQ (panel.getMonitorPanel().getBounds(), c.monitor);
        EXPECT_EQ (panel.getGroupsPanel().getBounds(), c.groups);
        EXPECT_EQ (panel.getProfilesPanel().getBounds(), c.profiles);
        EXPECT_EQ (panel.getMasterPanel().getBounds(), c.master);
        EXPECT_EQ (panel.getMeterBridge().getBounds(), c.meters);
        EXPECT_EQ (panel.getRoomPanel().getBounds(), c.room);
        // Setup has the room's size and sits with its left edge at the panel's width, just off
        // screen.
        EXPECT_EQ (panel.getSetupPanel().getBounds(), c.room.withX (c.width)) << "parked beyond the right edge";

        // The change is animated. The ASSERT stops the bounds from being checked mid-slide if the
        // animation never settles.
        panel.setLayout ({ContentPanel::PanelLayout::setupShown});
        EXPECT_TRUE (panel.isAnimating());
        ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !panel.isAnimating(); }));
        EXPECT_EQ (panel.getRoomPanel().getBounds(), c.setupShownRoom);
        EXPECT_EQ (panel.getSetupPanel().getBounds(), c.setupShown);
        // The EQ editor is reached through the command target registered for nextBand. It is shown
        // only while the setup page is.
        auto* eqPanel = dynamic_cast<EqPanel*> (f.commands.commandTargets[EqPanel::nextBand]);
        ASSERT_NE (eqPanel, nullptr);
        EXPECT_FALSE (eqPanel->isHidden());

        // Hiding slides setup back off screen and hides the EQ editor again.
        panel.setLayout ({ContentPanel::PanelLayout::setupHidden});
        ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !panel.isAnimating(); }));
        EXPECT_EQ (panel.getRoomPanel().getBounds(), c.room);
        EXPECT_EQ (panel.getSetupPanel().getX(), c.width);
        EXPECT_TRUE (eqPanel->isHidden());
    }
}

// Asking again for the layout already in force must neither animate nor log; it only reassigns
// focus orders.
TEST (ContentPanel, TheSameLayoutTwiceOnlyRefreshesTheFocusOrder)
{
    ContentPanelFixture f;
    auto& panel = f.panel;
    // Lists the children in child order with each one's explicit focus order, so the whole order
    // compares as one string.
    const auto focusOrder = [&]
    {
        juce::StringArray order;

        for (auto* child : panel.getChildren())
            order.add (child->getName() + " " + juce::String (child->getExplicitFocusOrder()));

        return order.joinIntoString (", ");
    };

    // While hidden, SETUP has order 0. Once shown it takes 6 and pushes GroupsPanel from 6 to 7.
    const auto hiddenOrder = focusOrder();
    EXPECT_EQ (hiddenOrder,
               "MonitorPanel 1, MasterPanel 2, MeterBridge 3, ProfilesPanel 4, GroupsPanel 6, RoomPanel 5, "
               "SETUP 0");

    // Captured from before the first change. linesBefore is taken only after that animation ends,
    // so the first switch's output is excluded.
    corvane::test::LogCapture log;
    panel.setLayout ({ContentPanel::PanelLayout::setupShown});
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !panel.isAnimating(); }));
    EXPECT_EQ (focusOrder(),
               "MonitorPanel 1, MasterPanel 2, MeterBridge 3, ProfilesPanel 4, GroupsPanel 7, RoomPanel 5, "
               "SETUP 6");
    // The room panel records that setup is visible.
    EXPECT_TRUE (panel.getRoomPanel().getSetupPanelVisibilityState());

    const auto linesBefore = log.lines().size();
    panel.setLayout ({ContentPanel::PanelLayout::setupShown});
    EXPECT_FALSE (panel.isAnimating());
    EXPECT_EQ (log.lines().size(), linesBefore) << "no second animation: " << log.all();
    // The layout value is still the one asked for, even though nothing ran.
    EXPECT_EQ (panel.getLayout().value, ContentPanel::PanelLayout::setupShown);
}

TEST (ContentPanel, EveryDeviceUpdateBindsEachPanelToItsPartOfTheTree)
{
    // One device update: the tree it passes, the log-line prefixes expected in order, whether the
    // device's meters are shown, and the counts each panel should then hold.
    struct Case
    {
        juce::String name;
        std::function<juce::ValueTree (TestDevice&)> tree;
        juce::StringArray expected;
        bool meters; // the bridge shows the device's meters
        size_t buttons, waves, profileTiles;
    };

    // The second case passes an invalid tree, so every panel must unbind and empty out and log
    // nothing.
    const Case cases[] = {
        {"flagship",
         [] (TestDevice& d) { return d.getDevice(); },
         {"Model preset: "},
         true,
         16,
         16,
         32},
        {"device gone",
         [] (TestDevice&) { return juce::ValueTree(); },
         {},
         false,
         0,
         0,
         0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ContentPanelFixture f;
        TestDevice device;
        corvane::test::LogCapture log;
        // The service is passed even when the tree is invalid.
        f.panel.deviceUpdate (c.tree (device), device.getService());

        // The setup page's EQ editor reports its own binding; the rest are the panels' lines.
        juce::StringArray lines;
        // Lines from the EQ editor are dropped so the comparison does not depend on how many it
        // writes.
        for (const auto& line : log.lines())
            if (!line.startsWith ("EqPanel::"))
                lines.add (line);
        // ASSERT, because the loop below indexes c.expected by the lines' count.
        ASSERT_EQ (lines.size(), c.expected.size()) << log.all();

        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE (lines[i].startsWith (c.expected[i])) << lines[i] << " / " << c.expected[i];

        // The master section is bound to the master output and one row per headphone output, the
        // monitor section to the DSP router's source.
        auto& master = f.panel.getMasterPanel();
        EXPECT_EQ (master.getSpeakerVolume().isBound(), c.meters);
        EXPECT_EQ (master.getMonoButton().isEnabled(), c.meters);
        // The flagship has two headphone rows.
        EXPECT_EQ (master.getHeadphones().size(), c.meters ? 2u : 0u);
        EXPECT_EQ (f.panel.getMonitorPanel().getInputSource().getNumItems() > 0, c.meters);
        EXPECT_EQ (f.panel.getMonitorPanel().getOutputSource().isVisible(), c.meters);

        // The setup page shows the selected output's trim, the groups panel one row per group.
        EXPECT_EQ (f.panel.getSetupPanel().getSpeakerSetup().getTrimKnob().isBound(), c.meters);
        // The groups panel holds rows exactly when a device is bound.
        EXPECT_EQ (f.panel.getGroupsPanel().getRows().empty(), !c.meters);

        auto& bridge = f.panel.getMeterBridge();
        EXPECT_EQ (bridge.getNumMeters() > 0, c.meters);
        // The published renderer carries no monitoring format, so the bridge shows none.
        EXPECT_EQ (bridge.getFormatLabel(), nullptr);

        // The room view selects the stored output (L, stereo group) as it binds, which highlights
        // the first meter in the group's colour.
        if (c.meters)
        {
            // (lightened where it would not stand out from the bridge beside its black track)
            EXPECT_EQ (bridge.getGroup()->getMeter (0)->findColour (VEX::meterLevelColourId),
                       VEX::getIndicatorColourOn (juce::Colour (0xff572c7a),
                                                  bridge.getGroup()->findColour (VEX::meterBackgroundColourId)));
        }

        // The profiles panel gets one tile per slot of the device.
        EXPECT_EQ (f.panel.getProfilesPanel().getTiles().size(), c.profileTiles);

        // The room view gets one button per speaker and one wave per meter of meter group 1.
        auto& room = f.panel.getRoomPanel();
        // The flagship yields 16 speaker buttons and 16 waves.
        EXPECT_EQ (room.getOutputButtons().size(), c.buttons);
        EXPECT_EQ (room.getWaveIndicators().size(), c.waves);

        if (c.waves > 0)
        {
            // The wave manager holds node uid, device key and group index, so the room's waves
            // follow that device's meter group 1.
            auto* manager = room.getWaveManager();
            ASSERT_NE (manager, nullptr);
            EXPECT_EQ (manager->nodeUid, 7001);
            EXPECT_EQ (manager->deviceKey, 1);
            EXPECT_EQ (manager->groupIndex, 1);
        }
    }

    // The compact device has no renderer and three speakers.
    ContentPanelFixture f;
    // A separate fixture, because the loop's fixtures went out of scope.
    TestDevice compact (DeviceTreeBuilder::Model::compact);
    corvane::test::LogCapture log;
    f.panel.deviceUpdate (compact.getDevice(), compact.getService());
    EXPECT_EQ (f.panel.getMeterBridge().getFormatLabel(), nullptr);
    EXPECT_GT (f.panel.getMeterBridge().getNumMeters(), 0);
    EXPECT_EQ (f.panel.getRoomPanel().getOutputButtons().size(), 3u);
    // With only three speakers the buttons are drawn at size 75.
    EXPECT_EQ (f.panel.getRoomPanel().getButtonSize(), 75);
}

// Each case selects output 7 in one group and checks that only that output's meter takes the
// group's colour.
TEST (ContentPanel, TheRoomViewsSelectionHighlightsTheMeterInTheGroupsColour)
{
    ContentPanelFixture f;
    TestDevice device;
    f.panel.deviceUpdate (device.getDevice(), device.getService());

    // A zero colour means no group colour applies: indexes 5, 6 and -1 fall outside the groups and
    // expect the translucent grey. Groups 2 and 4 share one colour.
    const std::pair<int, juce::uint32> cases[] = {{0, 0xff7c63f7}, {1, 0xff2d82d7}, {2, 0xff572c7a}, {3, 0xff00a177},
                                                  {4, 0xff572c7a}, {5, 0},          {-1, 0},         {6, 0}};
    const auto grey = juce::Colours::lightgrey.withAlpha (0.6f);

    for (const auto& [group, argb] : cases)
    {
        SCOPED_TRACE (group);
        // The callback is wired by deviceUpdate. Calling an empty std::function would throw.
        ASSERT_TRUE (f.panel.getRoomPanel().onOutputSelected != nullptr);
        // The arguments are output 7 and the case's group index.
        f.panel.getRoomPanel().onOutputSelected (7, group);
        const auto colour = argb != 0 ? juce::Colour (argb) : grey;

        // Output 7 is the seventh meter of the bridge; every other meter keeps the normal colour.
        auto* meters = f.panel.getMeterBridge().getGroup();
        ASSERT_NE (meters, nullptr);
        // The test matches on the meter's own index, not its position in the group; index 6 is the
        // seventh output.
        for (int i = 0; i < meters->getNumMeters(); ++i)
            EXPECT_EQ (meters->getMeter (i)->findColour (VEX::meterLevelColourId),
                       meters->getMeter (i)->getIndex() == 6
                           ? VEX::getIndicatorColourOn (colour, meters->findColour (VEX::meterBackgroundColourId))
                           : MeterGroupComponent::normalLevelColour)
                << i;
    }
}

// The sender must reach a published device's handler with one message per call, carrying the
// command id, the device key and the argument.
TEST (DeviceCommandSender, ReachesTheDevicesServiceAsOneCommandWithItsArgument)
{
    corvane::test::ControllerPair pair;
    corvane::test::TestDevicePublisher publisher (pair.getServer());
    shared::CommandManager commands (pair.getServer().getMessageHandlers());

    struct Received
    {
        int id, key;
        juce::var value;
    };

    std::vector<Received> received;
    // A copy of the flagship's device node, given key 3 and published on the server side.
    auto device = DeviceTreeBuilder::build (DeviceTreeBuilder::Model::flagship)
                      .getChildWithName (IDs::Devices)
                      .getChildWithName (IDs::Device)
                      .createCopy();
    device.setProperty (IDs::key, 3, nullptr);
    publisher.getDevices().appendChild (device, nullptr);

    // One handler each for commands 4 and 12, each recording what arrives.
    for (const int id : {4, 12})
        commands.registerHandler (device, id, "Test",
                                  [&received] (shared::messages::CommandMessage<106>& message) {
                                      received.push_back ({message.commandId, message.deviceKey, message.value});
                                  });

    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());

    // Addressed to the server's node and device key 3.
    DeviceCommandSender sender (pair.getClient(), pair.getServerId(), 3);
    EXPECT_TRUE (sender.send (4, "NEW NAME"));
    EXPECT_TRUE (sender.send (12, 7));
    // Delivery is asynchronous, so the message loop runs until both have arrived.
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return received.size() == 2; }));

    EXPECT_EQ (received[0].id, 4);
    EXPECT_EQ (received[0].key, 3);
    // The argument arrives wrapped as the single element of an array.
    ASSERT_TRUE (received[0].value.isArray());
    EXPECT_EQ (received[0].value.size(), 1);
    EXPECT_EQ (received[0].value[0].toString(), "NEW NAME");
    EXPECT_EQ (received[1].id, 12);
    EXPECT_EQ ((int) received[1].value[0], 7);

    // An unknown node and a stopped controller: nothing sent, one line each.
    corvane::test::LogCapture log;
    // A node id one past the server's is not known. send returns false, and the test expects the
    // log line "is unknown".
    EXPECT_FALSE (DeviceCommandSender (pair.getClient(), pair.getServerId() + 1, 3).send (4, "X"));
    pair.getClient().stop();
    // Once the client is stopped, send fails with "not running".
    EXPECT_FALSE (sender.send (4, "Y"));
    EXPECT_EQ (log.lines().size(), 2) << log.all();
    EXPECT_TRUE (log.lines()[0].contains ("is unknown"));
    EXPECT_TRUE (log.lines()[1].contains ("not running"));
    // The test pumps a while longer so that a late delivery of X or Y would show up in received.
    corvane::test::pumpFor (200);
    EXPECT_EQ (received.size(), 2u);
}

// Node uid 0 is a real id (a machine without a MAC address announces it): the profiles panel's
// commands reach a device's service on node 0, and a device without a service node (or whose node
// has no uid) sends nothing, also while node 0 is connected.
TEST (ContentPanel, ProfileCommandsGoToTheDevicesOwnNodeAlsoWhenItsUidIs0)
{
    // The server announces uid 0.
    corvane::test::ControllerPair::Options options;
    options.serverId = 0;
    corvane::test::ControllerPair pair (options);
    corvane::test::TestDevicePublisher publisher (pair.getServer());
    shared::CommandManager commands (pair.getServer().getMessageHandlers());

    TestDevice device; // device key 1
    // The published copy is what the handlers are registered on, while the original stays under
    // its node for the cases to edit.
    auto published = device.getDevice().createCopy();
    publisher.getDevices().appendChild (published, nullptr);
    juce::StringArray received;

    for (const int id : {4, 12})
        commands.registerHandler (published, id, "Test",
                                  [&received] (shared::messages::CommandMessage<106>& message)
                                  { received.add (message.value[0].toString()); });

    pair.start();
    ASSERT_TRUE (pair.waitUntilConnected());

    // The panel is built on the pair's live client, so its profile commands go over the real link.
    corvane::test::ScopedTheme theme{VEX::ThemeId::dark};
    shared::MeterClient meterClient (pair.getClient());
    shared::NetworkDeviceClient deviceClient (pair.getClient(), nullptr, nullptr);
    juce::ValueTree uiState{"MainWindow"};
    ComponentCommandManager commandManager;
    ContentPanel panel{deviceClient, pair.getClient(), meterClient, uiState, &commandManager};

    // The device's grandparent is its node. The cases edit that node's uid.
    auto node = device.getDevice().getParent().getParent();
    ASSERT_TRUE (node.hasType (IDs::Node));

    // The cases run in order on one shared node: the first sets uid 0, the second passes a
    // parentless copy, and the third removes the uid.
    const struct
    {
        const char* name;
        std::function<juce::ValueTree()> tree;
        bool sent;
    } cases[] = {
        {"on node 0",
         [&]
         {
             node.setProperty (IDs::uid, 0, nullptr);
             return device.getDevice();
         },
         true},
        {"without a node", [&] { return device.getDevice().createCopy(); }, false},
        {"on a node without a uid",
         [&]
         {
             node.removeProperty (IDs::uid, nullptr);
             return device.getDevice();
         },
         false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        received.clear();
        panel.deviceUpdate (c.tree(), device.getService());
        corvane::test::LogCapture log;
        // The case name is the argument, so its arrival can be told apart from other commands.
        panel.getProfilesPanel().sendCommand (4, c.name);

        // A command that surely arrives follows on the same link: what was sent arrived before it.
        ASSERT_TRUE (DeviceCommandSender (pair.getClient(), 0, 1).send (12, "after"));
        // Only once "after" has arrived is it settled whether the case's command was sent.
        ASSERT_TRUE (corvane::test::pumpUntil ([&] { return received.contains ("after"); }));
        // Arrives only for the node with uid 0.
        EXPECT_EQ (received.contains (c.name), c.sent) << received.joinIntoString (", ");
        // A device whose node is missing, or has no uid, logs "has no service node" instead of
        // sending.
        EXPECT_EQ (log.contains ("has no service node"), !c.sent) << log.all();
    }
}
} // namespace
