// Devices that arrive and leave while clients are connected: each arrival reaches every client as
// one child-added record with the complete device tree, each removal as one child-removed record;
// a command to a removed device changes nothing, and a device re-plugged at the same port is
// published once.

#include "testing/service/HostTest.h"

#include "model/IDs.h"
#include "sync/Synchroniser.h"
#include "testing/MessagePump.h"

#include <iostream>

namespace corvane::test
{
namespace
{
using namespace shared;

/** The structural records of one type a client received for the `Devices` tree (the only child
    of the service's `Node`, so its path is {0}). */
std::vector<ChangeRecord> devicesRecords (const ServiceClient& client, int type)
{
    std::vector<ChangeRecord> found;

    for (const auto& message : client.receivedOfType (105))
        for (const auto& record : message.records)
            if (record.type == type && record.path == juce::Array<int>{0})
                found.push_back (record);

    return found;
}

class HotPlug : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        a = connectClient ("A");
        b = connectClient ("B");
    }

    void TearDown() override
    {
        a.reset();
        b.reset();
        HostTest::TearDown();
    }

    void clearReceived()
    {
        a->clearReceived();
        b->clearReceived();
    }

    std::unique_ptr<ServiceClient> a, b;
};

TEST_F (HotPlug, EachArrivalAndRemovalReachesEveryClientAsOneRecord)
{
    const juce::String uid (0x1100000);
    const auto plugged = monotonicMicroseconds();
    command ("plug flagship e 114 1100000");
    ASSERT_TRUE (waitForDevices ({a.get(), b.get()}, 1));

    for (auto* client : {a.get(), b.get()})
    {
        const auto added = devicesRecords (*client, Synchroniser::childAdded);
        ASSERT_EQ (added.size(), 1u);
        // The record carries the whole device: its commands, meters, value models, presets and state.
        EXPECT_EQ (added[0].child[IDs::uid].toString(), uid);
        EXPECT_EQ (added[0].child.getNumChildren(), 5);
        EXPECT_GT (added[0].child.getChildWithName (IDs::State).getNumChildren(), 0);
    }

    // After the arrival delay (the host's, shortened); reported, never asserted.
    const auto arrival = a->receivedOfType (105).front().stampUs;
    std::cout << "Plug to child-added record at a client: " << (arrival - plugged) / 1000 << " ms" << std::endl;

    const auto removedKey = (int) a->getDevice (uid)[IDs::key];
    clearReceived();
    command ("unplug 1100000");
    ASSERT_TRUE (waitForDevices ({a.get(), b.get()}, 0));

    for (auto* client : {a.get(), b.get()})
    {
        EXPECT_EQ (devicesRecords (*client, Synchroniser::childAdded).size(), 0u);
        EXPECT_EQ (devicesRecords (*client, Synchroniser::childRemoved).size(), 1u);
    }

    // A command to the removed device's key: nothing changes and the service keeps serving.
    clearReceived();
    ASSERT_TRUE (a->sendCommand (10, removedKey, juce::Array<juce::var>{1}));
    ASSERT_TRUE (a->sendCommand (0, removedKey, juce::Array<juce::var>{"x"}));
    ASSERT_TRUE (passMarkers ({a.get(), b.get()})); // the commands handled, whatever they changed sent
    EXPECT_TRUE (a->receivedOfType (105).empty());
    EXPECT_TRUE (b->receivedOfType (105).empty());
    EXPECT_EQ (publishedCount(), 0);
    EXPECT_TRUE (a->isConnected());
}

TEST_F (HotPlug, ADeviceReplugedAtTheSamePortIsPublishedOnce)
{
    ASSERT_TRUE (plugAndWaitForPublication ("plug flagship e 114 1100000"));
    ASSERT_TRUE (waitForDevices ({a.get(), b.get()}, 1));
    clearReceived();

    command ("replug 1100000");
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            return devicesRecords (*a, Synchroniser::childAdded).size() == 1 &&
                   devicesRecords (*b, Synchroniser::childAdded).size() == 1;
        },
        generousWaitMs));

    // And again after an unplug: the same port, plugged anew.
    command ("unplug 1100000");
    ASSERT_TRUE (waitForDevices ({a.get(), b.get()}, 0));
    ASSERT_TRUE (plugAndWaitForPublication ("plug flagship e 114 1100000"));
    ASSERT_TRUE (waitForDevices ({a.get(), b.get()}, 1));

    // A second publication would need an arrival still queued; with none, a marker from each
    // client brings every change the service made before to both.
    ASSERT_TRUE (pumpUntil ([&] { return host->send ("pending").payload == "0"; }, generousWaitMs));
    ASSERT_TRUE (passMarkers ({a.get(), b.get()}));

    for (auto* client : {a.get(), b.get()})
    {
        EXPECT_EQ (devicesRecords (*client, Synchroniser::childAdded).size(), 2u);
        EXPECT_EQ (devicesRecords (*client, Synchroniser::childRemoved).size(), 2u);
        EXPECT_EQ (client->getDevices().getNumChildren(), 3) << "the two commands and one device";
        EXPECT_TRUE (client->getDevice (juce::String (0x1100000)).isValid());
    }

    EXPECT_EQ (publishedCount(), 1);
}
} // namespace

} // namespace corvane::test
