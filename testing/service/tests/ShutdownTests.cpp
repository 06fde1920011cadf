// SIGTERM while devices are published and clients are connected: the clients see the service
// go, the state file marks their address as no longer connected, and the service exits with
// status 0 after "Shutdown".

#include "testing/service/HostTest.h"

#include "model/IDs.h"
#include "testing/MessagePump.h"

#include <algorithm>
#include <csignal>
#include <map>

namespace corvane::test
{
namespace
{
using namespace shared;

class Shutdown : public HostTest
{
protected:
    /** The state file's record of the address (invalid when there is none). */
    juce::ValueTree clientRecord (const juce::String& address) const
    {
        return sandbox.readStateFile()
            .getChildWithName (IDs::RemoteClients)
            .getChildWithProperty (IDs::ipAddress, address);
    }
};

TEST_F (Shutdown, SigtermWithDevicesAndClientsEndsTheirLinksAndExitsCleanly)
{
    // The clients' address has a record from an earlier approval, which the service keeps up to date.
    juce::ValueTree state ("Vexa");
    juce::ValueTree clients (IDs::RemoteClients);
    clients.appendChild (juce::ValueTree (IDs::RemoteClient)
                             .setProperty (IDs::name, "Device", nullptr)
                             .setProperty (IDs::ipAddress, "127.0.0.1", nullptr)
                             .setProperty (IDs::accepted, true, nullptr),
                         nullptr);
    state.appendChild (clients, nullptr);
    ASSERT_TRUE (sandbox.writeStateFile (state));

    ASSERT_TRUE (plugAndWaitForPublication ("plug flagship e 114 1100000"));
    ASSERT_TRUE (plugAndWaitForPublication ("plug dax 6 100 1200000"));
    ASSERT_TRUE (plugAndWaitForPublication ("plug compact 13 100 205"));
    auto a = connectClient ("A");
    auto b = connectClient ("B");
    ASSERT_TRUE (waitForDevices ({a.get(), b.get()}, 3));
    ASSERT_TRUE (pumpUntil ([&] { return (bool) clientRecord ("127.0.0.1")[IDs::connected]; }, generousWaitMs));
    EXPECT_EQ (clientRecord ("127.0.0.1")[IDs::name].toString(), "B") << "the name of the latest client";

    // What each client heard before the signal does not count: its browse may have reported the
    // previous test's registration of the same name as removed, taking the node with it before
    // the link was up.
    const std::map<ServiceClient*, size_t> heardBefore{{a.get(), a->getEvents().events.size()},
                                                       {b.get(), b->getEvents().events.size()}};

    ASSERT_TRUE (host->getProcess().sendSignal (SIGTERM));
    ASSERT_TRUE (host->getProcess().waitForExit());
    EXPECT_EQ (host->getProcess().getExitCode(), 0);

    // The service's goodbye is a broadcast datagram nobody listens to: its clients see their link
    // end, then the zeroconf removal of the service.
    for (auto* client : {a.get(), b.get()})
    {
        const juce::String id (client->getServiceNodeId());
        const auto& events = client->getEvents().events;
        const auto removedAfterLoss = [&]
        {
            const auto since = events.begin() + (std::ptrdiff_t) heardBefore.at (client);
            const auto lost = std::find (since, events.end(), "lost " + id);
            return lost != events.end() && std::find (lost, events.end(), "removed " + id) != events.end();
        };
        EXPECT_TRUE (pumpUntil (removedAfterLoss, generousWaitMs))
            << juce::StringArray (events.data(), (int) events.size()).joinIntoString (", ");
        EXPECT_FALSE (client->getDevices().isValid());
    }

    EXPECT_FALSE ((bool) clientRecord ("127.0.0.1")[IDs::connected]);
    // The devices' interfaces are destroyed (and log so) after "Shutdown".
    EXPECT_TRUE (sandbox.getLog().newestLines().contains ("Shutdown"));
}
} // namespace

} // namespace corvane::test
