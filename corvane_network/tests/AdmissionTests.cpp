// What the controller's gates let through, by type, transport, link state and role: datagrams
// bring only announces and, to a control client, meter data; a link that has not announced
// itself brings only its announce.

#include "LoopbackPeers.h"

#include "controller/DatagramGate.h"
#include "controller/LinkGate.h"
#include "core/CorvaneBaseMessage.h"

using namespace corvane::network;
using namespace corvane::network::test;

namespace
{
const int typesOnTheWire[] = {47, 100, 101, 102, 103, 104, 105, 106, 107, 108, 112};

/** A link that is only listed, so the gate can ask whether it is accepted. */
class ListedConnection : public Connection
{
public:
    ListedConnection()
        : Connection ({}, {})
    {
    }
    bool sendMessage (const NetworkMessage&) override { return true; }
    void close() override {}
    juce::String getHostName() const override { return "127.0.0.1"; }
};

/** A header-carrying message of any type byte, so a map can record what reaches it. */
template <int Type> struct AnyType : CorvaneBaseMessage
{
    AnyType()
        : CorvaneBaseMessage ((unsigned char) Type)
    {
    }
};

template <int... Types> void recordTypes (MessageClientMap& map, std::vector<int>& seen)
{
    (map.registerMessageHandler<AnyType<Types>> ([&seen] (const AnyType<Types>& m) { seen.push_back (m.getType()); }),
     ...);
}

Bytes messageOfType (int type)
{
    return encode (CorvaneBaseMessage ((unsigned char) type));
}
} // namespace

TEST (AdmissionTests, DatagramsBringOnlyAnnouncesAndClientMeterData)
{
    for (const auto role : {NodeType::Server, NodeType::ControlClient})
    {
        RecordingDispatcher next;
        RefusalLog refusals;
        DatagramGate gate (role, next, refusals);
        const LogCapture log;
        std::vector<int> passed;

        for (const auto type : typesOnTheWire)
        {
            const auto before = next.size();
            gate.dispatch (received (messageOfType (type)));
            if (next.size() > before)
                passed.push_back (type);
        }

        const auto expected = role == NodeType::ControlClient ? std::vector<int>{100, 107} : std::vector<int>{100};
        EXPECT_EQ (passed, expected) << getNodeTypeName (role);
        EXPECT_TRUE (log.contains ("Dropped datagram message of type 106 from 127.0.0.1"));
    }
}

TEST (AdmissionTests, AnUnacceptedLinkBringsOnlyItsAnnounce)
{
    ConnectionManager links;
    auto* link = links.addConnection (std::make_unique<ListedConnection>());
    MessageClientMap map;
    std::vector<int> seen;
    recordTypes<47, 100, 101, 102, 103, 104, 105, 106, 107, 108, 112> (map, seen);
    RefusalLog refusals;
    LinkGate gate (
        links, [&map] (const NetworkMessage&) { return &map; }, refusals);

    for (const bool accepted : {false, true})
    {
        if (accepted)
            links.setAccepted (link->getId());
        else
            links.clearAccepted (link->getId());
        seen.clear();

        for (const auto type : typesOnTheWire)
            gate.dispatch (received (messageOfType (type), "127.0.0.1", link->getId(), 1));

        EXPECT_EQ (seen, accepted ? std::vector<int> (std::begin (typesOnTheWire), std::end (typesOnTheWire))
                                  : std::vector<int>{100})
            << (accepted ? "accepted" : "unaccepted");
    }

    // A message naming a link that is not listed counts as unaccepted.
    seen.clear();
    gate.dispatch (received (messageOfType (105), "127.0.0.1", link->getId() + 1, 1));
    EXPECT_TRUE (seen.empty());
}

// Refusals cannot grow the log without bound: the first of each reason per peer is written,
// then at most one summary line per peer every ten seconds with the count.
TEST (AdmissionTests, RefusalsAreLoggedOncePerPeerAndReasonThenSummarised)
{
    juce::uint32 now = 1000;
    RefusalLog refusals ([&now] { return now; });
    const LogCapture log;

    for (int i = 0; i < 500; ++i)
    {
        refusals.refused ("10.0.0.1", "type 105", "first 105 from 10.0.0.1");
        refusals.refused ("10.0.0.1", "type 106", "first 106 from 10.0.0.1");
        refusals.refused ("10.0.0.2", "type 105", "first 105 from 10.0.0.2");
    }

    EXPECT_EQ (log.lines(),
               juce::StringArray ({"first 105 from 10.0.0.1", "first 106 from 10.0.0.1", "first 105 from 10.0.0.2"}));

    now += RefusalLog::summaryPeriodMs - 1;
    refusals.refused ("10.0.0.1", "type 105", "not written");
    EXPECT_EQ (log.lines().size(), 3);

    now += 1;
    refusals.refused ("10.0.0.1", "type 105", "not written");
    refusals.refused ("10.0.0.1", "type 105", "not written");
    ASSERT_EQ (log.lines().size(), 4);
    EXPECT_EQ (log.lines()[3], "Refused 1000 more messages from 10.0.0.1 in the last 10 s");

    // A datagram flood from one host costs one line.
    RecordingDispatcher next;
    DatagramGate gate (NodeType::Server, next, refusals);

    for (int i = 0; i < 1000; ++i)
        gate.dispatch (received (messageOfType (105), "10.0.0.3"));

    EXPECT_EQ (log.lines().size(), 5);
    EXPECT_EQ (next.size(), 0u);
}

// A peer is forgotten for each new one past the bound even when every peer spoke within the
// period: the table never holds more than maxPeers.
TEST (AdmissionTests, PeersPastTheBoundWithinOnePeriodKeepTheTableAtItsBound)
{
    juce::uint32 now = 1000;
    RefusalLog refusals ([&now] { return now; });
    const auto peer = [] (size_t i) { return "10.0." + juce::String (i).paddedLeft ('0', 3); };

    for (size_t i = 0; i <= RefusalLog::maxPeers; ++i)
        refusals.refused (peer (i), "type 105", "first 105 from " + peer (i));

    // The first peer made room for the last, so its next refusal is news again.
    const LogCapture log;
    now += 1;
    refusals.refused (peer (0), "type 105", "first 105 from " + peer (0));
    EXPECT_EQ (log.lines(), juce::StringArray ("first 105 from " + peer (0)));
}
