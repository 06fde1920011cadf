/*
 * Checks that the comms client rejects malformed renderer byte streams. Scripted cases break the
 * protocol once each; every one must make the client log exactly one closing warning plus the
 * expected reason, and a later connection must still complete. A second scripted test checks that
 * a half frame from a closed connection does not leak into the next. Two fuzz tests feed mutated
 * frames to RecordingItemClient in random chunks and mutated blobs to
 * ItemSerialization::Deserialize. Those two only require that nothing crashes; Deserialize may
 * throw std::runtime_error.
 */
#include "RecordingClient.h"
#include "RecordingItemClient.h"

#include "comms/ItemSerialization.h"
#include "logging/Configurator.h"
#include "testing/renderer/RendererBytes.h"
#include "testing/renderer/ScriptedRendererServer.h"

#include <gtest/gtest.h>
#include <random>

using namespace Dolby::Comms;
using corvane::test::ScriptedRendererServer;
namespace bytes = corvane::test::RendererBytes;

namespace
{
// Scripts that get past the handshake send this frame first; a beforeHandshake case sends its
// hostile bytes in its place.
const std::string clientId = bytes::frame ("ClId", bytes::u32 (1));

// The leading zero word and the status word come before the entry list as given, so cases can vary
// the status and the list separately.
std::string subscribed (std::uint32_t status, const std::string& list)
{
    return bytes::frame ("Subd", bytes::u32 (0) + bytes::u32 (status) + list);
}

// reason must match the end of a log line exactly, because the test counts it with a trailing
// newline appended.
struct HostileCase
{
    const char* name;
    std::string bytes;
    std::string reason;
    bool beforeHandshake = false;
};

/** Each script breaks the protocol once; the fields around the fault are otherwise valid. */
std::vector<HostileCase> hostileCases()
{
    // A valid layout blob is reused as payload so each case faults in only one place.
    const std::string layout = bytes::layoutBlob();
    return {
        {"declared length 0", bytes::u32 (0) + "Subd" + std::string (64, '\0'), "invalid frame length 0"},
        {"declared length 4", bytes::u32 (4) + "Subd", "invalid frame length 4"},
        {"declared length 7", bytes::u32 (7) + "Subd", "invalid frame length 7"},
        {"declared length 2^31", bytes::u32 (0x80000000u) + "Subd" + std::string (64, '\0'),
         "invalid frame length 2147483648"},
        {"entry count beyond the frame",
         subscribed (0, bytes::u32 (8) + bytes::u32 (1000000) + bytes::u32 (0) + bytes::padded (layout)),
         "count beyond the end of the frame"},
        {"blob longer than the frame",
         subscribed (0, bytes::u32 (8) + bytes::u32 (1) + bytes::u32 (0) + bytes::u32 (0xFFFFFFF0u)),
         "field beyond the end of the frame"},
        {"write-access count beyond the frame",
         bytes::frame ("WInf", bytes::u32 (0) + bytes::u32 (2) + bytes::u32 (0x40000000u) + bytes::u32 (1)),
         "count beyond the end of the frame"},
        {"unknown type", bytes::frame ("Zzzz", bytes::u32 (1)), "unknown message type"},
        {"client-to-server type", bytes::frame ("Subs", bytes::u32 (0) + bytes::u32 (8)), "unknown message type"},
        {"SUBSCRIBED before CLIENT_ID", subscribed (0, bytes::singleEntryList (8, 0, layout)),
         "handshake failed: SUBSCRIBED before CLIENT_ID", true},
        {"second CLIENT_ID", clientId, "unexpected message type CLIENT_ID"},
        {"unknown item id", subscribed (0, bytes::singleEntryList (9, 0, layout)), "unknown item id 9"},
        {"channel 128", subscribed (0, bytes::singleEntryList (2, 128, layout)), "ChannelIndexOutOfRange"},
        {"truncated blob", subscribed (0, bytes::singleEntryList (8, 0, layout.substr (0, 100))), "out of data"},
        {"blob of another item", subscribed (0, bytes::singleEntryList (3, 0, layout)),
         "key mismatch MonitoringSpeakerLayout vs Downmix"},
        {"status 3", subscribed (3, bytes::singleEntryList (8, 0, layout)), "Invalid ReceivedStatus"},
        {"recording status 10",
         subscribed (10,
                     bytes::singleEntryList (
                         15, 0,
                         bytes::hex ("6B 00000009") + "Recording" + bytes::hex ("6B 0000000E") + "RecordingState" +
                             bytes::hex ("6B 00000007") + "defined" + bytes::hex ("62 00000000 6B 00000005") + "value" +
                             bytes::hex ("69 00000000 6B 00000010") + "BoundedRecording" + bytes::hex ("6B 00000007") +
                             "defined" + bytes::hex ("62 00000000 6B 00000005") + "value" + bytes::hex ("6B 00000007") +
                             "Enabled" + bytes::hex ("62 00000000") + bytes::hex ("6B 00000010") + "InSamplePosition" +
                             bytes::hex ("6B 00000007") + "defined" + bytes::hex ("62 00000000 6B 00000005") + "value" +
                             bytes::hex ("55 0000000000000000") + bytes::hex ("6B 00000011") + "OutSamplePosition" +
                             bytes::hex ("6B 00000007") + "defined" + bytes::hex ("62 00000000 6B 00000005") + "value" +
                             bytes::hex ("55 0000000000000000"))),
         "Invalid ReceivedStatus"},
    };
}

// The search restarts one past each hit, so overlapping matches count: "aa" occurs twice in "aaa".
std::size_t countLines (const std::string& text, const std::string& needle)
{
    std::size_t count = 0;
    for (auto at = text.find (needle); at != std::string::npos; at = text.find (needle, at + 1))
        ++count;
    return count;
}
} // namespace

TEST (HostileInput, EachScriptClosesTheConnectionAndTheNextOneWorks)
{
    // The loop reads the log once per case and expects exactly one warning each time, so each read
    // must leave only that case's lines; this first read drops anything logged earlier.
    Dolby::Comms_Logging::Configurator::setOutput ("connection_client", "STRING");
    Dolby::Comms_Logging::outputString();

    for (const auto& c : hostileCases())
    {
        SCOPED_TRACE (c.name);
        // A new server per case keeps one case's script from reaching the next.
        ScriptedRendererServer server;
        // The 20 pause after CLIENT_ID lets the client report a completed handshake before the
        // fault arrives.
        if (c.beforeHandshake)
            server.addScript ({ScriptedRendererServer::awaitFrame ("Cmms"), ScriptedRendererServer::send (c.bytes)});
        else
            server.addScript ({ScriptedRendererServer::awaitFrame ("Cmms"), ScriptedRendererServer::send (clientId),
                               ScriptedRendererServer::pause (20), ScriptedRendererServer::send (c.bytes)});
        RunningClient running;
        ASSERT_TRUE (running.client.Connect ({"127.0.0.1", server.port()}));
        // The handshake's outcome as the client heard it: the renderer closes soon after, and a
        // wait that starts only then (on a busy machine) answers UNDEFINED, the end of the link.
        const auto outcome = c.beforeHandshake ? ConnectResponse::HANDSHAKE_FAILED : ConnectResponse::COMPLETED;
        // The event text is "response" followed by the numeric ConnectResponse value.
        EXPECT_TRUE (running.client.waitFor ("response " + std::to_string (static_cast<unsigned> (outcome))));
        EXPECT_TRUE (running.client.waitFor ("disconnected"));
        EXPECT_TRUE (server.waitForClientClose (0));
        const std::string log = Dolby::Comms_Logging::outputString();
        // Exactly one warning shows the fault closed the connection once and not twice.
        EXPECT_EQ (countLines (log, "WARN  connection_client - closing the connection"), 1u) << log;
        EXPECT_EQ (countLines (log, c.reason + "\n"), 1u) << log;

        // Reconnecting the same client checks that the fault left it able to complete a new
        // handshake.
        ASSERT_TRUE (running.client.Connect ({"127.0.0.1", server.port()}));
        EXPECT_EQ (running.client.WaitForConnectResponse(), ConnectResponse::COMPLETED);
        // rfind from position 0 tests for a prefix; no event may begin with "layout", so no
        // hostile payload was applied.
        for (const auto& event : running.client.events())
            EXPECT_EQ (event.rfind ("layout", 0), std::string::npos) << event;
    }
    // Restores normal logging so later tests do not write into the string.
    Dolby::Comms_Logging::Configurator::useDefaultOutput ("connection_client");
}

TEST (HostileInput, OldBytesDoNotSurviveIntoTheNextConnection)
{
    // The first renderer leaves half a frame behind and closes; the next connection starts clean.
    ScriptedRendererServer server;
    // The first script sends only the first 30 bytes of a valid subscribed frame, then closes. If
    // the client kept those bytes, the second connection's frames would be read after them and
    // misaligned.
    server.addScript ({ScriptedRendererServer::awaitFrame ("Cmms"), ScriptedRendererServer::send (clientId),
                       ScriptedRendererServer::send (
                           subscribed (0, bytes::singleEntryList (8, 0, bytes::layoutBlob())).substr (0, 30)),
                       ScriptedRendererServer::pause (20), ScriptedRendererServer::close()});
    server.addScript (
        {ScriptedRendererServer::awaitFrame ("Cmms"), ScriptedRendererServer::send (clientId),
         ScriptedRendererServer::send (subscribed (1, bytes::singleEntryList (8, 0, bytes::layoutBlob())))});
    RunningClient running;
    ASSERT_TRUE (running.client.Connect ({"127.0.0.1", server.port()}));
    ASSERT_TRUE (running.client.waitFor ("response 1")); // the renderer closes 20 ms later
    ASSERT_TRUE (running.client.waitFor ("disconnected"));
    ASSERT_TRUE (running.client.Connect ({"127.0.0.1", server.port()}));
    ASSERT_EQ (running.client.WaitForConnectResponse(), ConnectResponse::COMPLETED);
    // This event matches the layout blob, so the second connection's subscribed frame was parsed
    // whole from a clean start.
    EXPECT_TRUE (running.client.waitFor ("layout 1 active 1 switchable: 5.1 7.1.4"));
}

namespace
{
/** Valid frames of every kind the client receives, as the seeds of the mutations. */
std::vector<std::string> seedFrames()
{
    // Seeds cover the listed message kinds, plus one subscribed frame for each id from 1 to 15
    // that the factory builds.
    std::vector<std::string> frames{
        bytes::frame ("ProE", bytes::u32 (7)), bytes::frame ("AccE", bytes::u32 (1) + bytes::u32 (2) + bytes::u32 (8)),
        bytes::frame ("WInf", bytes::u32 (0) + bytes::u32 (2) + bytes::u32 (1) + bytes::u32 (1)),
        subscribed (0, bytes::singleEntryList (8, 0, bytes::layoutBlob())),
        bytes::frame ("Updd", bytes::u32 (0) + bytes::u32 (1) + bytes::singleEntryList (8, 0, bytes::layoutBlob()))};
    for (Item::Id id = 1; id <= 15; ++id)
    {
        std::unique_ptr<Item> item;
        // Ids the factory rejects, by throwing or by returning null, are skipped.
        try
        {
            item = Factory::Singleton().CreateItem (id, 1);
        }
        catch (const std::exception&)
        {
        }
        if (item == nullptr)
            continue;
        // The blob is sized by GetSerializationSize and then filled in place.
        std::string blob (ItemSerialization::GetSerializationSize (*item), '\0');
        ItemSerialization::Serialize (*item, blob.data(), blob.size());
        frames.push_back (subscribed (0, bytes::singleEntryList (static_cast<std::uint32_t> (id), 1, blob)));
    }
    return frames;
}

// Takes the frame by value and applies 1 to 3 edits: 1 + kind % 3 on a draw from 0 to 5.
std::string mutate (std::string frame, std::mt19937& random)
{
    std::uniform_int_distribution<int> kind (0, 5);
    // at(size) draws an index in [0, size - 1]. It needs size > 0, since size - 1 would wrap for
    // zero, which is why the loop stops on an empty frame.
    const auto at = [&] (std::size_t size)
    { return std::uniform_int_distribution<std::size_t> (0, size - 1) (random); };
    for (int edits = 1 + kind (random) % 3; edits > 0 && !frame.empty(); --edits)
    {
        switch (kind (random))
        {
            case 0:
                frame[at (frame.size())] = static_cast<char> (random());
                break;
            case 1:
                // Truncates to a random length shorter than the current one, possibly to empty.
                frame.resize (at (frame.size()));
                break;
            case 2:
            {
                // A plausible big-endian count or length: small, near a boundary, or huge.
                static const std::uint32_t words[] = {0, 1, 3, 4, 7, 8, 127, 128, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
                const std::string word = bytes::u32 (words[at (sizeof (words) / sizeof (words[0]))]);
                // The offset is rounded down to a multiple of 4 (13 becomes 12). Near the end
                // fewer than 4 bytes are replaced, but the full 4-byte word goes in, so the frame
                // can grow by up to 3.
                const std::size_t offset = at (frame.size()) & ~static_cast<std::size_t> (3);
                frame.replace (offset, std::min<std::size_t> (4, frame.size() - offset), word);
                break;
            }
            case 3:
                // Inserts 1 to 8 copies of one random byte, never at the very end.
                frame.insert (at (frame.size()), std::string (1 + at (8), static_cast<char> (random())));
                break;
            case 4:
                // Removes 1 to 8 bytes; erase clamps the count at the end of the frame.
                frame.erase (at (frame.size()), 1 + at (8));
                break;
            default:
                // Appends a copy of a random suffix: with size 10 and index 7, the last 3 bytes
                // repeat.
                frame += frame.substr (at (frame.size()));
                break;
        }
    }
    return frame;
}

/** Inputs that once broke something stay here as fixed rows. */
const std::vector<std::string> fixedRows{
    bytes::u32 (8) + "Subd",
    bytes::frame ("Subd", bytes::u32 (0)),
    bytes::frame ("Subd", bytes::u32 (0) + bytes::u32 (0) + bytes::u32 (8) + bytes::u32 (0)),
};
} // namespace

TEST (HostileInput, RandomAndMutatedFramesNeverCrashTheReader)
{
    const auto seeds = seedFrames();
    // A fixed seed makes every round reproducible.
    std::mt19937 random (20261213);
    RecordingItemClient client;
    for (const auto& row : fixedRows)
    {
        // Each row follows a client id, and Disconnected ends that input before the next one.
        client.feed (clientId + row);
        client.Disconnected (true);
    }
    for (int round = 0; round < 20000; ++round)
    {
        // Even rounds start with a client id so mutations reach parsing after the handshake. Odd
        // rounds exercise the handshake path itself.
        std::string input = round % 2 == 0 ? clientId : std::string();
        // Each round carries 1 to 3 frames. When round % 10 is 9 they are pure noise: up to 63
        // copies of one byte.
        for (int frames = 1 + static_cast<int> (random() % 3); frames > 0; --frames)
            input += round % 10 == 9 ? std::string (random() % 64, static_cast<char> (random()))
                                     : mutate (seeds[random() % seeds.size()], random);
        // Random chunking, as the receive loop would hand the bytes over.
        for (std::size_t offset = 0; offset < input.size();)
        {
            // Chunks are 1 to 200 bytes; substr clamps the last one to what is left.
            const std::size_t chunk = 1 + random() % 200;
            client.feed (input.substr (offset, chunk));
            offset += chunk;
        }
        client.Disconnected (true);
        // The recorded calls are trimmed so that 20000 rounds do not grow them without bound.
        if (client.calls.size() > 1000)
            client.calls.clear();
    }
}

TEST (HostileInput, RandomAndMutatedBlobsNeverCrashDeserialize)
{
    std::mt19937 random (1213);
    std::vector<std::string> blobs{bytes::layoutBlob()};
    // Seeds are the layout blob plus default blobs for these ids; 8, 9 and 11 are not in this
    // list.
    for (Item::Id id : {1ul, 2ul, 3ul, 4ul, 5ul, 6ul, 7ul, 10ul, 12ul, 13ul, 14ul, 15ul})
    {
        auto item = Factory::Singleton().CreateItem (id, 0);
        std::string blob (ItemSerialization::GetSerializationSize (*item), '\0');
        ItemSerialization::Serialize (*item, blob.data(), blob.size());
        blobs.push_back (blob);
    }
    for (int round = 0; round < 20000; ++round)
    {
        // Every mutated blob is tried against every id in the list, so it also meets other items'
        // deserializers. std::runtime_error is the only exception caught; anything else fails the
        // test.
        const std::string blob = mutate (blobs[random() % blobs.size()], random);
        for (Item::Id id : {1ul, 2ul, 3ul, 4ul, 5ul, 6ul, 7ul, 8ul, 10ul, 12ul, 13ul, 14ul, 15ul})
        {
            // A new item for each attempt keeps a partial failed read from carrying over.
            auto item = Factory::Singleton().CreateItem (id, 0);
            try
            {
                ItemSerialization::Deserialize (*item, blob.data(), blob.size());
            }
            catch (const std::runtime_error&)
            {
            }
        }
    }
}
