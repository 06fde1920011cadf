// What one client message of value edits costs the device service's message thread. The service
// publishes two flagship devices (the flagship mock's tree twice, some 6,600 `param` nodes) to a
// connected client; the message is a 105 as large as the service takes (4 MB), holding property
// records of every param in turn until it is full, some twenty a param. Refused: each value is one
// that ClientValueCheck refuses (a non-finite number for a real, a text that is no number for an
// int, a number for a text), so the tree stays as it was and every param is sent its current value
// back, once. Applied: the same records with values the params take, each one a change.
//
// Each iteration hands the message to the server controller's handlers as its link gate does on
// the message thread: decoded, applied and answered. The CPU time is that thread's; the message
// loop runs between iterations, untimed, so the client reads what was sent.

#include "Device/Mock/VexaMockDevice.h"
#include "Network/ClientValueCheck.h"
#include "Network/NetworkDeviceServer.h"

#include "core/NetworkStream.h"
#include "devices/DeviceManager.h"
#include "messages/ValueTreeMessage.h"
#include "model/IDs.h"
#include "sync/Synchroniser.h"
#include "sync/ThrottledValueTreeSynchroniser.h"
#include "testing/MessagePump.h"
#include "testing/network/ControllerPair.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <set>

namespace
{
namespace IDs = shared::IDs;

/** The value of a record of the param: one that ClientValueCheck refuses, or one the param takes
    (each round another). Either is as long on the wire as the other, so that both messages hold
    the same records: ten bytes for a real, six for an int or a text of three characters. */
juce::var editValue (const juce::var& current, int round, bool refused)
{
    if (current.isDouble())
        return refused ? std::numeric_limits<double>::quiet_NaN() : (double) current + 0.5 * (round + 1);

    if (current.isInt() || current.isInt64() || current.isBool())
        return refused ? juce::var ("max") : juce::var ((int) current + round + 1);

    return refused ? juce::var (round) : juce::var ("t" + juce::String (round % 100).paddedLeft ('0', 2));
}

/** The published service: two flagship mocks behind a NetworkDeviceServer, and a client linked
    to it that counts the params it is sent values of. */
class PublishedFlagships
{
public:
    PublishedFlagships()
        : pair (options())
        , server (pair.getServer())
        , devices (pair.getServer(), nullptr)
    {
        server.addDeviceManager (&devices);

        for (int i = 0; i < 2; ++i)
            devices.addDevice (std::make_unique<VexaMockDevice>());

        root = server.getDevicesTree().getParent();
        collectParams (server.getDevicesTree());

        pair.start();
        connected = pair.waitUntilConnected();

        if (auto* serverNode = pair.serverNodeOnClient())
            serverNode->getMessageMap().registerMessageHandler<shared::messages::ValueTreeMessage<105>> (
                [this] (const shared::messages::ValueTreeMessage<105>& message) { countAnswered (message); });
    }

    ~PublishedFlagships()
    {
        if (auto* serverNode = pair.serverNodeOnClient())
            serverNode->getMessageMap().registerMessageHandler<shared::messages::ValueTreeMessage<105>> ({});
    }

    /** A 105 of property records of every param in turn, as long as the service takes, each value
        one that ClientValueCheck refuses or one it admits (editValue); a record judged otherwise
        is counted in `misjudged`. */
    juce::MemoryBlock makeEdits (bool refused)
    {
        const auto limit = NetworkDeviceServer::defaultMaxMessageBytes - NetworkDeviceServer::messageOverhead;
        juce::MemoryOutputStream edits, record;
        records = 0;
        misjudged = 0;

        for (int round = 0;; ++round)
        {
            for (const auto& param : params)
            {
                const auto value = editValue (param[IDs::value], round, refused);
                record.reset();
                shared::Synchroniser::writeHeader (root, record, shared::Synchroniser::propertyChanged, param);
                record.writeString (IDs::value.toString());
                value.writeToStream (record);

                if (edits.getDataSize() + record.getDataSize() > limit)
                    return edits.getMemoryBlock();

                edits << record;
                ++records;

                if (ClientValueCheck::whyRefused (param[IDs::value], value).isEmpty() == refused)
                    ++misjudged;
            }
        }
    }

    /** The message as the server's link gate reads it from the client's link. */
    corvane::network::NetworkMessage received (const juce::MemoryBlock& edits)
    {
        shared::messages::ValueTreeMessage<105> message;
        message.data = edits;
        corvane::network::NetworkMessage wire (edits.getSize() + NetworkDeviceServer::messageOverhead);
        auto stream = corvane::network::NetworkStream::forWriting (wire);
        message.serialise (stream);
        wire.size = (std::uint32_t) stream.getWrittenSize();
        wire.peerAddress = "127.0.0.1";
        wire.connectionId = pair.clientNodeOnServer()->getConnectionId();
        return wire;
    }

    /** Runs the message loop a while, so that the client reads what it was sent and an applied
        message's changes have gone out (50 ms batches). */
    void settle() { corvane::test::pumpFor (150); }

    void run (benchmark::State& state, const juce::MemoryBlock& edits)
    {
        if (!connected || misjudged > 0)
        {
            state.SkipWithError (connected ? "a value is judged otherwise than meant" : "the client did not connect");
            return;
        }

        const auto wire = received (edits);
        answered.clear();

        for (auto _ : state)
        {
            auto stream = corvane::network::NetworkStream::forReading (wire);
            pair.getServer().getMessageHandlers().handleMessage (stream);

            state.PauseTiming();
            settle();
            state.ResumeTiming();
        }

        state.counters["params"] = (double) params.size();
        state.counters["records"] = records;
        state.counters["message_bytes"] = (double) edits.getSize();
        state.counters["params_answered"] = (double) answered.size();
    }

private:
    static corvane::test::ControllerPair::Options options()
    {
        corvane::test::ControllerPair::Options options;
        options.serverTcpBufferSize = (int) NetworkDeviceServer::defaultMaxMessageBytes;
        return options;
    }

    void collectParams (const juce::ValueTree& tree)
    {
        for (const auto& child : tree)
        {
            if (child.hasType (IDs::param))
                params.add (child);

            collectParams (child);
        }
    }

    /** Notes each param the service sends a value of back: answers to a refused message, and the
        changes of an applied one as the service publishes them to every client. */
    void countAnswered (const shared::messages::ValueTreeMessage<105>& message)
    {
        auto copy = root.createCopy();
        shared::ThrottledValueTreeSynchroniser::applyChange (
            copy, message.data.getData(), message.data.getSize(), nullptr,
            shared::ThrottledValueTreeSynchroniser::ApplyScope::allRecords, nullptr,
            [this] (const juce::ValueTree& target, const juce::Identifier&, const juce::var&)
            {
                juce::String path;

                for (const auto index : shared::Synchroniser::getValueTreePath (target, target.getRoot()))
                    path << index << "/";

                answered.insert (path);
                return false;
            });
    }

    struct Devices : shared::DeviceManager
    {
        using shared::DeviceManager::DeviceManager;
    };

    corvane::test::ControllerPair pair;
    NetworkDeviceServer server;
    Devices devices;
    juce::ValueTree root;
    juce::Array<juce::ValueTree> params;
    bool connected = false;
    int records = 0, misjudged = 0;
    std::set<juce::String> answered;
};

void BM_ClientEditsMessageRefused (benchmark::State& state)
{
    PublishedFlagships service;
    service.run (state, service.makeEdits (true));
}

void BM_ClientEditsMessageApplied (benchmark::State& state)
{
    PublishedFlagships service;
    service.run (state, service.makeEdits (false));
}
} // namespace

// Ten messages in a row, as a client that keeps sending them would.
BENCHMARK (BM_ClientEditsMessageRefused)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (BM_ClientEditsMessageApplied)->Unit (benchmark::kMillisecond)->Iterations (10);
