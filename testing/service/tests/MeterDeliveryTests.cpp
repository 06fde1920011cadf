// Meter levels (message 107) reach the connected clients as one datagram per device holding every
// meter group in order: the USB Audio Class devices' every ninth poll, the compact device's on
// every tick of its 10 ms poller. The devices are read whether or not anyone listens; nothing more
// comes for a device that was unplugged or whose compact poller stopped.

#include "testing/service/DeviceScenario.h"

#include "controller/NetworkController.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"

#include <iostream>

namespace corvane::test
{
namespace
{
using namespace shared;

const juce::String flagshipUid (0x1100000), daxUid (0x1200000), compactUid (0x205);
const juce::StringArray allThree{"plug flagship e 114 1100000", "plug dax 6 100 1200000", "plug compact 13 100 205"};

/** Where the Dax's first meter group is read from: its mixer unit's memory at offset 0. */
const juce::String daxFirstGroupMemory ("1200000 50 0");

/** Levels the tests set, recognisable in a frame. */
juce::Array<juce::var> levels (int count, int first)
{
    juce::Array<juce::var> values;

    for (int i = 0; i < count; ++i)
        values.add (first + i);

    return values;
}

juce::String asJson (const juce::Array<juce::var>& values)
{
    return juce::JSON::toString (juce::var (values), true);
}

class MeterDelivery : public DeviceScenario
{
protected:
    /** The names and meter counts of a mirrored device's groups, in the order of their keys. */
    static std::vector<std::pair<juce::String, int>> groupsOf (const juce::ValueTree& device)
    {
        std::vector<std::pair<juce::String, int>> groups;
        const auto meters = device.getChildWithName (IDs::Meters);

        for (int key = 0; key < meters.getNumChildren(); ++key)
        {
            const auto group = meters.getChildWithProperty (IDs::key, key);
            groups.emplace_back (group[IDs::name].toString(), (int) group[IDs::count]);
        }

        return groups;
    }

    /** After something that ended a device's meters, counts its frames once those sent before
        have arrived: the Dax's frames with fresh levels, sent later from the same socket, come
        behind them. */
    size_t settledFrameCount (const ServiceClient& client, int key)
    {
        EXPECT_TRUE (waitForFreshLevels (client, daxUid, daxFirstGroupMemory));
        return meterFrameCount (client, key);
    }
};
} // namespace

TEST_F (MeterDelivery, EveryDeviceSendsAllItsGroupsInOrderAndTheCompactDeviceFarMoreOften)
{
    plugAndWait (allThree);
    auto client = connectClient();
    ASSERT_TRUE (client->waitForDevices (3));

    struct Family
    {
        juce::String uid;
        juce::StringArray groupNames;
    };

    const Family families[] = {{flagshipUid, {"Pre PPM", "Post PPM", "Mixer Inputs", "Mixer Outputs"}},
                               {daxUid, {"Input PPM", "Output PPM"}},
                               {compactUid, {"Pre PPM", "Post PPM"}}};

    // Levels that the frames must carry: the flagship's first group (the MEM block of its input
    // unit) and both compact blocks, whose reads answer as many levels as the device holds.
    const auto flagshipGroups = groupsOf (client->getDevice (flagshipUid));
    ASSERT_FALSE (flagshipGroups.empty());
    const auto flagshipLevels = levels (flagshipGroups[0].second, 1000);
    command ("meters 1100000 14 0 " + asJson (flagshipLevels));
    command ("meters 205 0 [100, 200]");
    command ("meters 205 1 [1, 2, 65535]");

    const auto flagshipKey = deviceKey (*client, flagshipUid);
    const auto compactKey = deviceKey (*client, compactUid);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto frames = meterFrames (*client, flagshipKey);
            return !frames.empty() && !frames.back().meterGroups.empty() &&
                   frames.back().meterGroups[0] == juce::var (flagshipLevels);
        },
        generousWaitMs));
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto frames = meterFrames (*client, compactKey);
            return !frames.empty() && frames.back().meterGroups.size() == 2 &&
                   frames.back().meterGroups[1] == juce::var (juce::Array<juce::var>{1, 2, 65535});
        },
        generousWaitMs));

    // Counted over one window: every device's frames from here on.
    client->clearReceived();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (waitForMeterFrames (*client, flagshipKey, 30));
    const auto windowMs = juce::Time::getMillisecondCounterHiRes() - start;

    std::map<juce::String, size_t> counts;

    for (const auto& family : families)
    {
        SCOPED_TRACE (family.uid);
        const auto device = client->getDevice (family.uid);
        const auto groups = groupsOf (device);
        const auto frames = meterFrames (*client, deviceKey (*client, family.uid));
        counts[family.uid] = frames.size();

        juce::StringArray names;

        for (const auto& group : groups)
            names.add (group.first);

        EXPECT_EQ (names, family.groupNames);
        ASSERT_FALSE (frames.empty());

        for (const auto& frame : frames)
        {
            EXPECT_EQ (frame.nodeUid, client->getServiceNodeId());
            ASSERT_EQ (frame.meterGroups.size(), groups.size());

            // A USB Audio Class device answers every meter it is asked for.
            if (family.uid == compactUid)
                continue;

            for (size_t i = 0; i < groups.size(); ++i)
                EXPECT_EQ (frame.meterGroups[i].size(), groups[i].second) << groups[i].first;
        }
    }

    const auto compactFrame = meterFrames (*client, compactKey).back();
    EXPECT_EQ (compactFrame.meterGroups[0], juce::var (juce::Array<juce::var>{100, 200}));
    EXPECT_EQ (compactFrame.meterGroups[1], juce::var (juce::Array<juce::var>{1, 2, 65535}));

    // The cadences are measured by the benchmarks; here only their order of magnitude: nine
    // compact frames per UAC frame at the nominal rates.
    std::cout << "Meter frames in " << juce::roundToInt (windowMs) << " ms: flagship " << counts[flagshipUid]
              << ", Dax " << counts[daxUid] << ", compact " << counts[compactUid] << std::endl;
    EXPECT_GT (counts[compactUid], 2 * counts[flagshipUid]);
    EXPECT_GT (counts[compactUid], 2 * counts[daxUid]);
}

TEST_F (MeterDelivery, TheDevicesAreReadWithNoClientAndAClientThatLeftGetsNoMore)
{
    plugAndWait ({"plug flagship e 114 1100000", "plug compact 13 100 205"});

    // Nobody connected: the getters run all the same.
    command ("journal-clear 1100000");
    command ("journal-clear 205");
    EXPECT_TRUE (pumpUntil ([&] { return journalCount ("1100000", "request=3") > 0; }, generousWaitMs));
    EXPECT_TRUE (pumpUntil ([&] { return journalCount ("205", "request=4") > 0; }, generousWaitMs));

    auto client = connectClient();
    ASSERT_TRUE (client->waitForDevices (2));
    const auto flagshipKey = deviceKey (*client, flagshipUid);
    const auto compactKey = deviceKey (*client, compactUid);
    ASSERT_TRUE (waitForMeterFrames (*client, flagshipKey, 3));
    ASSERT_TRUE (waitForMeterFrames (*client, compactKey, 3));

    // The client closes its link but keeps its datagram port open: the service, with no client
    // left, sends it nothing while it goes on reading the devices.
    const auto log = sandbox.getLog();
    const auto lossesBefore = log.linesContaining ("NetworkController::onConnectionLost").size();
    auto* service = client->getController().getNodeManager().getNode (client->getServiceNodeId());
    ASSERT_NE (service, nullptr);
    service->disconnect();
    ASSERT_TRUE (pumpUntil ([&] { return !client->isConnected(); }, generousWaitMs));

    // Frames already on their way when the service let the link go may still arrive; then
    // none. The service logs the loss before it forgets the client's datagram address.
    ASSERT_TRUE (log.waitForLineContaining ("NetworkController::onConnectionLost", lossesBefore + 1));
    ASSERT_TRUE (passOwnFrame (*client));
    const auto received = client->getReceived().size();

    // The meters are read after the loss (each read is followed by its send), and what a send
    // to the client would have brought has arrived once the client's own frame has.
    command ("journal-clear 1100000");
    command ("journal-clear 205");
    EXPECT_TRUE (pumpUntil ([&] { return journalCount ("1100000", "request=3") > 0; }, generousWaitMs));
    EXPECT_TRUE (pumpUntil ([&] { return journalCount ("205", "request=4") > 0; }, generousWaitMs));
    ASSERT_TRUE (passOwnFrame (*client));
    EXPECT_EQ (client->getReceived().size(), received + 1) << "meters kept coming without a connected client";
    EXPECT_EQ (client->getReceived().back().deviceKey, ownFrameKey);
}

TEST_F (MeterDelivery, NothingMoreComesForAnUnpluggedDeviceOrAStoppedCompactDevice)
{
    plugAndWait (allThree);
    auto client = connectClient();
    ASSERT_TRUE (client->waitForDevices (3));
    const auto flagshipKey = deviceKey (*client, flagshipUid);
    const auto daxKey = deviceKey (*client, daxUid);
    const auto compactKey = deviceKey (*client, compactUid);

    for (const auto key : {flagshipKey, daxKey, compactKey})
        ASSERT_TRUE (waitForMeterFrames (*client, key, 3)) << key;

    command ("unplug 1100000");
    ASSERT_TRUE (pumpUntil ([&] { return !client->getDevice (flagshipUid).isValid(); }, generousWaitMs));
    const auto flagshipFrames = settledFrameCount (*client, flagshipKey);

    // A failing meter read makes the vendor layer throw: the compact interface stops its poller.
    command ("vendor-exception 205 4");
    ASSERT_TRUE (sandbox.getLog().waitForLine ("Vexa Mini Stopping"));
    const auto compactFrames = settledFrameCount (*client, compactKey);

    // The Dax goes on; the other two send nothing more.
    EXPECT_TRUE (waitForMeterFrames (*client, daxKey, 10));
    EXPECT_EQ (meterFrameCount (*client, flagshipKey), flagshipFrames);
    EXPECT_EQ (meterFrameCount (*client, compactKey), compactFrames);
    EXPECT_TRUE (client->getDevice (compactUid).isValid()) << "a stopped device stays published";
}
} // namespace corvane::test
