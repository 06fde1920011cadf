/*
 * Tests that the OSC sender keeps one pending value per path, sends at most eight values per timer
 * tick to all connections or to a chosen one, and sends info and commands at once. They also test
 * that models answer set, get and info and leave no receiver entries behind. SendRecorder replaces
 * the real send: it decodes each message back and notes its route and the sender's pending count.
 * OscSenderTest holds the first send until release(), so values queued meanwhile wait for later
 * ticks; tests queue, release, then pump until the expected count arrives.
 */
#include "OscTestHelpers.h"
#include "osc/CorvaneOSCInputStream.h"
#include "osc/CorvaneOSCModel.h"
#include "osc/CorvaneOSCSender.h"
#include "testing/MessagePump.h"

#include <gtest/gtest.h>

using namespace corvane::network;
using corvane::network::test::oscMessage;
using corvane::test::pumpUntil;

namespace
{
/** What the sender handed on: the message as text, its route and the values still pending then. */
struct Sent
{
    juce::String message;
    NetworkController::MessageSendScheme scheme;
    int argument;
    // Read from the sender inside the send call, so sends made in one tick share a value and the
    // tests can group them by tick.
    int pendingAtSend;

    bool operator== (const Sent& o) const
    {
        return message == o.message && scheme == o.scheme && argument == o.argument && pendingAtSend == o.pendingAtSend;
    }

    friend std::ostream& operator<< (std::ostream& os, const Sent& s)
    {
        return os << s.message << " scheme " << (int) s.scheme << " arg " << s.argument << " pending "
                  << s.pendingAtSend;
    }
};

// Renders a decoded message as its address followed by each argument, space-separated: strings as
// they are, 32-bit ints prefixed with i and floats with f; other argument types are left out. For
// example, address /mix/1 with set, Vol and 19 gives "/mix/1 set Vol i19".
juce::String describe (const juce::OSCMessage& message)
{
    juce::StringArray parts{message.getAddressPattern().toString()};

    for (const auto& argument : message)
    {
        if (argument.isString())
            parts.add (argument.getString());
        else if (argument.isInt32())
            parts.add ("i" + juce::String (argument.getInt32()));
        else if (argument.isFloat32())
            parts.add ("f" + juce::String (argument.getFloat32()));
    }

    return parts.joinIntoString (" ");
}

/** Records every send; the first one may be held until release(), to keep the timer in one tick. */
class SendRecorder
{
public:
    explicit SendRecorder (bool holdFirstSend = false)
        : holding (holdFirstSend)
    {
    }

    // The sender pointer is captured by reference because the sender is built from this function
    // before the pointer can be set; the fixture sets it in SetUp, before any send. The lambda
    // also captures this, so the recorder has to outlive the sender.
    CorvaneOSCSender::SendFunction function (CorvaneOSCSender*& senderToQuery)
    {
        return [this, &senderToQuery] (CorvaneOSCMessage& message, NetworkController::MessageSendScheme scheme,
                                       int argument)
        {
            // Sent bytes are decoded, so what is recorded is what a peer would read.
            NetworkMessage buffer (4096);
            // Round trip through the wire format: serialise into a 4096-byte buffer, then read
            // back exactly the bytes written.
            auto stream = NetworkStream::forWriting (buffer);
            message.serialise (stream);
            CorvaneOSCInputStream input (buffer.data.data(), stream.getWrittenSize());
            const auto decoded = input.readElementWithKnownSize (stream.getWrittenSize()).getMessage();

            bool holdThisOne = false;
            {
                const std::lock_guard<std::mutex> lk (mutex);
                sent.push_back ({describe (decoded), scheme, argument, senderToQuery->getNumPendingValues()});
                // std::exchange returns the old flag and clears it, so at most the first recorded
                // send is held.
                holdThisOne = std::exchange (holding, false);
            }

            // Waits outside the lock, so the test thread can still call get() and count() while a
            // send is held. If release() came first the event is already signalled and the wait
            // returns at once; otherwise it gives up after 20 seconds.
            if (holdThisOne)
                released.wait (20000);
        };
    }

    std::vector<Sent> get() const
    {
        const std::lock_guard<std::mutex> lk (mutex);
        return sent;
    }

    size_t count() const { return get().size(); }
    void release() { released.signal(); }

private:
    mutable std::mutex mutex;
    std::vector<Sent> sent;
    bool holding;
    juce::WaitableEvent released;
};

class OscSenderTest : public ::testing::Test
{
protected:
    explicit OscSenderTest (bool holdFirstSend = true)
        : recorder (holdFirstSend)
    {
    }

    /** Queues one value whose send is held, so that later values wait for the ticks after it.
        The message loop is not run meanwhile: it would stop the idle timer, which waits for the
        held tick. */
    void holdTheTimerInATick()
    {
        sender.parameterValueChanged ("/hold/first", 0);

        for (int waited = 0; recorder.count() == 0 && waited < 20000; waited += 5)
            juce::Thread::sleep (5);

        ASSERT_EQ (recorder.count(), 1u);
    }

    // Declared before sender so it is built first, as the sender's initialiser calls
    // recorder.function, and destroyed after it.
    SendRecorder recorder;
    CorvaneOSCSender* senderPointer = nullptr;
    CorvaneOSCSender sender{recorder.function (senderPointer)};

    void SetUp() override { senderPointer = &sender; }
};

TEST_F (OscSenderTest, ChangesOfOnePathWithinATickLeaveOneSetWithTheLastValue)
{
    holdTheTimerInATick();

    for (int i = 0; i < 20; ++i)
        sender.parameterValueChanged ("/mix/1/Vol", i);

    // Twenty changes to one path while the tick is held collapse to a single pending value.
    EXPECT_EQ (sender.getNumPendingValues(), 1);
    recorder.release();

    ASSERT_TRUE (pumpUntil ([this] { return recorder.count() == 2; }));
    // Index 1 is the first send after the held one; the path /mix/1/Vol becomes address /mix/1
    // with set, Vol and the last value 19.
    EXPECT_EQ (recorder.get()[1], (Sent{"/mix/1 set Vol i19", NetworkController::ToAllConnections, -1, 0}));
}

TEST_F (OscSenderTest, SendsAtMostEightValuesPerTick)
{
    holdTheTimerInATick();

    for (int i = 0; i < 20; ++i)
        sender.parameterValueChanged ("/out/" + juce::String (i) + "/Gain", 0.5);

    recorder.release();
    ASSERT_TRUE (pumpUntil ([this] { return recorder.count() == 21; }));

    // Within a tick the pending count stands still; it drops by 8, 8, then 4 from one tick to the next.
    std::map<int, int> sendsByPendingCount;
    for (const auto& s : recorder.get())
        if (!s.message.startsWith ("/hold"))
            ++sendsByPendingCount[s.pendingAtSend];

    // Twenty values: the first tick takes 8 and leaves 12, the next takes 8 and leaves 4, the last
    // takes 4 and leaves 0. So 8 sends saw 12, 8 saw 4 and 4 saw 0.
    EXPECT_EQ (sendsByPendingCount, (std::map<int, int>{{12, 8}, {4, 8}, {0, 4}}));
    EXPECT_EQ (recorder.get()[1].message, "/out/0 set Gain f0.5"); // the path splits at its last /
}

TEST_F (OscSenderTest, ValuesGoToTheChosenConnectionAndBadPathsAreDropped)
{
    holdTheTimerInATick();
    sender.setConnectionId (43);
    // A path without a slash cannot be split and is expected never to be sent: only one more send
    // is waited for.
    sender.parameterValueChanged ("no slash", 1);
    sender.parameterValueChanged ("/mix/1/Mute", true);
    recorder.release();

    ASSERT_TRUE (pumpUntil ([this] { return recorder.count() == 2; }));
    EXPECT_EQ (recorder.get()[1], (Sent{"/mix/1 set Mute i1", NetworkController::ToConnection, 43, 0}));
    EXPECT_EQ (sender.getNumPendingValues(), 0);

    // After the timer has stopped, a new value starts it again.
    ASSERT_TRUE (pumpUntil ([this] { return !sender.isTimerRunning(); }));
    sender.parameterValueChanged ("/mix/1/Mute", false);
    ASSERT_TRUE (pumpUntil ([this] { return recorder.count() == 3; }));
    EXPECT_EQ (recorder.get()[2].message, "/mix/1 set Mute i0");
}

TEST_F (OscSenderTest, InfoAndCommandsGoStraightToTheirConnection)
{
    // These calls are expected to have sent before the check below without pumping, so the held
    // first send would block here; signalling first lets that wait return at once.
    recorder.release(); // nothing to hold here
    sender.sendParameterInfo (juce::OSCAddress ("/mix/1"), "Vol", "dB", -60.0, 6.0, 0, 44);
    sender.sendModelTreeInfo (juce::OSCAddress ("/mix"), "Mixer", 45);
    sender.sendCommand ("refresh", juce::OSCAddress ("/mix/2"), 46);

    const auto c = NetworkController::ToConnection;
    EXPECT_EQ (recorder.get(), (std::vector<Sent>{{"/mix/1 info Vol dB f-60 f6 i0", c, 44, 0},
                                                  {"/mix info Mixer", c, 45, 0},
                                                  {"/mix/2 refresh", c, 46, 0}}));
}

//==============================================================================
/** A model that keeps values within 0..1 and records its updates. */
class ClampingModel : public CorvaneOSCModel
{
public:
    using CorvaneOSCModel::CorvaneOSCModel;

    // Records the parameter id and address index, and returns the value limited to 0..1 as the
    // value to apply, so a request of 3.0 yields 1.
    juce::var handleParameterChangeRequest (int parameterId, int index, const juce::var& value) override
    {
        requests.push_back ({parameterId, index});
        return juce::jlimit (0.0, 1.0, (double) value);
    }

    void sendOSCUpdate (int index, int connectionId) override { updates.push_back ({index, connectionId}); }

    std::vector<std::pair<int, int>> requests, updates;
};

class OscModelTest : public OscSenderTest
{
protected:
    OscModelTest()
        : OscSenderTest (false)
    {
    }

    void deliver (const juce::OSCMessage& message, int connectionId = 43)
    {
        auto payload = test::encodePacket (message);
        test::deliverPacket (map, payload, connectionId);
    }

    NodeState local{1, NodeType::Server, "local"};
    NodeStateManager nodes{local};
    MessageClientMap map;
    CorvaneOSCReceiver receiver{nodes, map};
};

TEST_F (OscModelTest, SetAppliesTheModelsValueAndPublishesIt)
{
    ClampingModel model ({{"Vol", {7, 0.0, 1.0, 0.5, "gain"}}});
    model.addModelAddress (juce::OSCAddress ("/mix/1"), "Mix 1", 1);
    model.addModelAddress (juce::OSCAddress ("/mix/2"), "Mix 2", 2);
    model.setOSCReceiver (&receiver);
    model.setOSCSender (&sender);

    // Set at /mix/2 with 3.0: the model clamps it to 1 and that value is the one sent.
    deliver (oscMessage ("/mix/2", {juce::String ("set"), juce::String ("Vol"), 3.0f}));
    // An unknown parameter name reaches neither the model nor the sender.
    deliver (oscMessage ("/mix/2", {juce::String ("set"), juce::String ("Nope"), 3.0f}));
    // Get at /mix/1 from connection 43 becomes sendOSCUpdate(1, 43) on the model.
    deliver (oscMessage ("/mix/1", {juce::String ("get")}));

    EXPECT_EQ (model.requests, (std::vector<std::pair<int, int>>{{7, 2}}));
    EXPECT_EQ (model.updates, (std::vector<std::pair<int, int>>{{1, 43}}));
    ASSERT_TRUE (pumpUntil ([this] { return recorder.count() == 1; }));
    EXPECT_EQ (recorder.get()[0].message, "/mix/2 set Vol f1");
}

TEST_F (OscModelTest, InfoListsParametersInNameOrderOrElseTheChildren)
{
    CorvaneOSCModel mixer;
    mixer.addModelAddress (juce::OSCAddress ("/mix"), "Mixer", 0);
    mixer.setOSCReceiver (&receiver);
    mixer.setOSCSender (&sender);

    CorvaneOSCModel strip ({{"Vol", {1, 0.0, 1.0, 0.5, "gain"}}, {"Mute", {2, 0, 1, 0, ""}}});
    strip.addModelAddress (juce::OSCAddress ("/mix/1"), "Strip 1", 1);
    strip.addModelAddress (juce::OSCAddress ("/mix/2"), "Strip 2", 2);
    strip.setOSCReceiver (&receiver);
    strip.setOSCSender (&sender);
    mixer.addChild (&strip);

    deliver (oscMessage ("/mix", {juce::String ("info")}), 50);
    // Parameters come in name order, Mute before Vol; Mute's empty unit leaves two spaces, and its
    // int range shows as i0 i1 i0.
    deliver (oscMessage ("/mix/2", {juce::String ("info")}), 51);

    const auto c = NetworkController::ToConnection;
    EXPECT_EQ (recorder.get(), (std::vector<Sent>{{"/mix/1 info Strip 1", c, 50, 0},
                                                  {"/mix/2 info Strip 2", c, 50, 0},
                                                  {"/mix/2 info Mute  i0 i1 i0", c, 51, 0},
                                                  {"/mix/2 info Vol gain f0 f1 f0.5", c, 51, 0}}));
}

TEST_F (OscModelTest, ADestroyedModelLeavesNoListenerBehind)
{
    ClampingModel survivor ({{"Vol", {1, 0.0, 1.0, 0.5, ""}}});
    survivor.addModelAddress (juce::OSCAddress ("/keep"), "Keep", 0);
    survivor.setOSCReceiver (&receiver);

    {
        // Both addresses of this model have to leave the receiver when it goes out of scope.
        CorvaneOSCModel gone;
        gone.addModelAddress (juce::OSCAddress ("/gone/1"), "Gone 1", 1);
        gone.addModelAddress (juce::OSCAddress ("/gone/2"), "Gone 2", 2);
        gone.setOSCReceiver (&receiver);

        CorvaneOSCModel parent;
        parent.addModelAddress (juce::OSCAddress ("/parent"), "Parent", 0);
        parent.setOSCSender (&sender);
        {
            // The child is destroyed before the parent gets its receiver, so the info below must
            // skip it; the recorder stays empty to the end.
            CorvaneOSCModel child;
            child.addModelAddress (juce::OSCAddress ("/parent/child"), "Child", 0);
            parent.addChild (&child);
        }
        parent.setOSCReceiver (&receiver);
        deliver (oscMessage ("/parent", {juce::String ("info")})); // the gone child is skipped
    }

    // Without every entry removed, the model's second address would reach freed memory.
    EXPECT_EQ (receiver.getNumListenerEntries(), 1);
    deliver (oscMessage ("/*", {juce::String ("get")}));
    deliver (oscMessage ("/*/*", {juce::String ("get")}));
    EXPECT_EQ (survivor.updates.size(), 1u);
    EXPECT_TRUE (recorder.get().empty());
}
} // namespace
