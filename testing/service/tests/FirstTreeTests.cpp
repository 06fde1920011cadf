// A client that finds the service through zeroconf gets the whole published tree (104) in the
// layout its mirror relies on: the service's own commands first, then one complete device tree
// per unit, each family's children in its own order.

#include "testing/service/HostTest.h"

#include "model/IDs.h"
#include "testing/MessagePump.h"

#include <iostream>

namespace corvane::test
{
namespace
{
using namespace shared;

juce::StringArray childTypes (const juce::ValueTree& tree)
{
    juce::StringArray types;

    for (const auto& child : tree)
        types.add (child.getType().toString());

    return types;
}

/** The commands (value and name) of a CMDs tree, as "11 Quit". */
juce::StringArray commandsOf (const juce::ValueTree& commands)
{
    juce::StringArray found;

    for (const auto& command : commands)
        found.add (command[IDs::value].toString() + " " + command[IDs::name].toString());

    return found;
}

class FirstTree : public HostTest
{
protected:
    /** The first whole tree a new client receives. */
    juce::ValueTree firstWholeTree (ServiceClient& client)
    {
        EXPECT_TRUE (pumpUntil ([&] { return !client.receivedOfType (104).empty(); }, generousWaitMs));
        const auto trees = client.receivedOfType (104);
        return trees.empty() ? juce::ValueTree() : trees.front().tree;
    }

    /** The size of the whole tree a new client receives with this many flagships published. */
    size_t wholeTreeSize()
    {
        auto client = connectClient ("Size probe");
        const auto trees = client->receivedOfType (104);
        return trees.empty() ? 0 : trees.front().size;
    }
};

TEST_F (FirstTree, AClientFindsTheServiceAndGetsItsCommandsThenEveryDeviceInItsFamilysLayout)
{
    // One at a time, so the order of publication is known (queued arrivals open latest first).
    ASSERT_TRUE (plugAndWaitForPublication ("plug flagship e 114 1100000"));
    ASSERT_TRUE (plugAndWaitForPublication ("plug dax 6 100 1200000"));

    auto client = connectClient();
    const auto node = firstWholeTree (*client);
    ASSERT_TRUE (node.isValid());

    EXPECT_TRUE (node.hasType (IDs::Node));
    EXPECT_EQ ((juce::int64) node[IDs::uid], client->getServiceNodeId());
    EXPECT_EQ (childTypes (node).joinIntoString (","), "Devices");

    const auto devices = node.getChildWithName (IDs::Devices);
    EXPECT_EQ (devices[IDs::version].toString(), "1.3.5");
    EXPECT_EQ (childTypes (devices).joinIntoString (","), "CMDs,CMDs,Device,Device");
    EXPECT_EQ (commandsOf (devices.getChild (0)).joinIntoString (","), "11 Quit");
    EXPECT_EQ (commandsOf (devices.getChild (1)).joinIntoString (","), "9 Import Vexa Profile");

    // One device per unit, in order of publication, with its common properties.
    struct Expected
    {
        juce::String uid;
        int pid;
        const char* children;
    };

    const Expected expected[] = {{juce::String (0x1100000), 0x0e, "CMDs,Meters,VMs,Presets,State"},
                                 {juce::String (0x1200000), 0x06, "State,Meters,VMs,Presets,CMDs"}};
    juce::StringArray keys;

    for (int i = 0; i < 2; ++i)
    {
        const auto device = devices.getChild (2 + i);
        SCOPED_TRACE (device[IDs::uid].toString());
        EXPECT_EQ (device[IDs::uid].toString(), expected[i].uid);
        EXPECT_EQ ((int) device[IDs::pid], expected[i].pid);
        EXPECT_TRUE (device[IDs::name].toString().isNotEmpty());
        EXPECT_TRUE (device[IDs::minVersion].toString().isNotEmpty());
        EXPECT_TRUE (device.hasProperty (IDs::key));
        keys.addIfNotAlreadyThere (device[IDs::key].toString());
        EXPECT_EQ (childTypes (device).joinIntoString (","), expected[i].children);

        // Value models 0 (on/off) and 1 (-128 to 0 dB) open every device's VMs.
        const auto models = device.getChildWithName (IDs::VMs);
        ASSERT_GE (models.getNumChildren(), 2);
        EXPECT_EQ ((int) models.getChild (0)[IDs::vmId], 0);
        EXPECT_EQ ((int) models.getChild (1)[IDs::vmId], 1);
    }

    EXPECT_EQ (keys.size(), 2) << "every device has a key of its own";
    EXPECT_EQ (devices.getChild (2)[IDs::version].toString(), "1.1.4") << "release 0x0114";
    EXPECT_EQ (devices.getChild (2)[IDs::minVersion].toString(), "1.1.4");
}

TEST_F (FirstTree, TheWholeTreesSizeIsReportedForOneAndTwoFlagships)
{
    ASSERT_TRUE (plugAndWaitForPublication ("plug flagship e 114 1100000"));
    const auto one = wholeTreeSize();
    ASSERT_TRUE (plugAndWaitForPublication ("plug flagship e 114 1300000"));
    const auto two = wholeTreeSize();

    std::cout << "Whole tree (104) with one flagship: " << one << " bytes, with two: " << two << " bytes" << std::endl;
    RecordProperty ("wholeTreeBytesOneFlagship", (int) one);
    RecordProperty ("wholeTreeBytesTwoFlagships", (int) two);
    EXPECT_GT (one, 0u);
    EXPECT_GT (two, one);
}
} // namespace

} // namespace corvane::test
