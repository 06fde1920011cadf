// The test host as a child process: a device plugged in through its control socket reaching the
// service, the protocol's refusals, and the mock trees it writes.

#include "process/LocalSocket.h"
#include "testing/MessagePump.h"
#include "testing/service/HostProcess.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>

using namespace corvane::test;

namespace
{
/** A connection to the control socket that sends bytes as they are: half lines, floods, text
    that is not UTF-8. */
class RawControlLine
{
public:
    // The error text from connectTo is discarded; a failed connection leaves the descriptor
    // negative, and that shows up later when send reports failure.
    explicit RawControlLine (const juce::File& socketFile)
    {
        juce::String error;
        descriptor = shared::LocalSocket::connectTo (socketFile, error);
    }

    ~RawControlLine()
    {
        if (descriptor >= 0)
            close (descriptor);
    }

    // Loops because one send may write only part of the bytes; MSG_NOSIGNAL turns a peer that has
    // closed into a failed write instead of a SIGPIPE that would end the test process.
    bool send (const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();)
        {
            const auto written = ::send (descriptor, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

            if (written <= 0)
                return false;

            sent += (size_t) written;
        }

        return true;
    }

    /** The next line the host sends; empty when the host closes the connection (or is silent). */
    juce::String readLine()
    {
        // Bytes after the first newline stay in pending for the next call, so two replies that
        // arrive in one recv are returned one at a time.
        for (;;)
        {
            if (const auto end = pending.find ('\n'); end != std::string::npos)
            {
                const auto line = pending.substr (0, end);
                pending.erase (0, end + 1);
                return juce::String::fromUTF8 (line.data(), (int) line.size());
            }

            pollfd entry{descriptor, POLLIN, 0};
            char bytes[4096];

            // A timeout and a poll error both give an empty string, just as a closed connection
            // does, so the caller cannot tell silence from closing.
            if (poll (&entry, 1, generousWaitMs) <= 0)
                return {};

            const auto got = recv (descriptor, bytes, sizeof (bytes), 0);

            if (got <= 0)
                return {};

            pending.append (bytes, (size_t) got);
        }
    }

private:
    int descriptor = -1;
    std::string pending;
};

// sandbox is declared before host and is therefore constructed first, which matters because the
// host process is started inside it.
class HostProgram : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (host.isReady()) << host.describeStart(); }

    // Sends quit only while the process still runs, so tests that already quit and waited do not
    // write to a process that has gone.
    void TearDown() override
    {
        if (!host.getProcess().hasExited())
        {
            host.send ("quit");
            EXPECT_TRUE (host.getProcess().waitForExit());
        }
    }

    /** The reply line as the host wrote it. */
    juce::String request (const juce::String& line)
    {
        const auto reply = host.send (line);

        if (!reply.ok)
            return "error " + reply.error;

        // Folds a reply into one comparable string: "ok", "ok <payload>" or "error <text>".
        return reply.payload.isEmpty() ? juce::String ("ok") : "ok " + reply.payload;
    }

    /** The device at `location` once the service has published it (void if it never does). */
    juce::var published (const juce::String& location)
    {
        juce::var found;
        // Asks for "devices" repeatedly until an entry has this location and is published; if
        // several match, the last one wins, and after generousWaitMs found is still void.
        pumpUntil (
            [&]
            {
                const auto list = host.send ("devices").json();

                // A reply that is not an array counts as an empty list, so the poll simply tries
                // again.
                for (const auto& device : list.isArray() ? *list.getArray() : juce::Array<juce::var>())
                    if (device["location"] == location && (bool) device["published"])
                        found = device;

                return !found.isVoid();
            },
            generousWaitMs);
        return found;
    }

    ProgramSandbox sandbox{"host"};
    HostProcess host{sandbox};
};

TEST_F (HostProgram, EachFamilyIsPublishedAndTheDevicesChangesReachTheService)
{
    // Before the plug, so the flagship's first two opens answer busy.
    EXPECT_EQ (request ("open-fails 1100000 2"), "ok");
    EXPECT_EQ (request ("plug flagship e 114 1100000"), "ok");
    EXPECT_EQ (request ("renderer-start studio-a 127.0.0.2"), "ok");
    EXPECT_EQ (request ("plug dax 6 100 2100000"), "ok");
    EXPECT_EQ (request ("plug compact 13 100 205"), "ok");

    // The published uid is the location read as hex: 0x205 is 2*256+5 = 517 for the compact
    // device.
    for (const auto& [location, family, uid] :
         {std::tuple{"1100000", "flagship", 0x1100000}, std::tuple{"2100000", "dax", 0x2100000},
          std::tuple{"205", "compact", 517}})
    {
        SCOPED_TRACE (family);
        const auto device = published (location);
        ASSERT_FALSE (device.isVoid());
        EXPECT_EQ (device["family"].toString(), family);
        EXPECT_EQ (device["uid"].toString(), juce::String (uid));
    }

    // Three opens are the two refused by "open-fails ... 2" plus the one that succeeded.
    EXPECT_EQ ((int) published ("1100000")["opens"], 3);

    // Every request is journalled with its time of arrival.
    const auto gets = host.send ("journal 1100000 get=1 request=1").json();
    ASSERT_TRUE (gets.isArray());
    ASSERT_FALSE (gets.getArray()->isEmpty());
    EXPECT_GT ((juce::int64) (*gets.getArray())[0]["t"], 0);

    // A front-panel change and a change-queue entry are read back by the service's pollers.
    const auto readsOf = [&] (const juce::String& query) { return request ("journal-count " + query); };
    const auto panelQuery = juce::String ("1100000 unit=15 cs=2 ch=3 get=1 request=1");
    const auto compactQuery = juce::String ("205 request=1 get=1 type=5 instance=0 parameter=3");
    // The counts are taken before the changes because the pollers keep reading; the wait looks for
    // any change in the count, not for a fixed number.
    const auto panelReads = readsOf (panelQuery), compactReads = readsOf (compactQuery);
    EXPECT_EQ (request ("front-panel 1100000 15 2 3 -100"), "ok");
    EXPECT_EQ (request ("compact-change 205 5 0 3 00000000"), "ok");
    // pumpUntil returns false if the count has not moved within generousWaitMs.
    EXPECT_TRUE (pumpUntil ([&] { return readsOf (panelQuery) != panelReads; }, generousWaitMs));
    EXPECT_TRUE (pumpUntil ([&] { return readsOf (compactQuery) != compactReads; }, generousWaitMs));

    // Cleared, the journal holds only what arrived afterwards (the pollers keep asking), and the
    // stamps are the test's own monotonic clock.
    const auto beforeClear = juce::Time::getHighResolutionTicks();
    EXPECT_EQ (request ("journal-clear 205"), "ok");
    const auto afterClear = host.send ("journal 205").json();
    ASSERT_TRUE (afterClear.isArray());

    for (const auto& entry : *afterClear.getArray())
        EXPECT_GE ((juce::int64) entry["t"], beforeClear);

    for (const auto* location : {"1100000", "2100000", "205"})
        EXPECT_EQ (request (juce::String ("unplug ") + location), "ok");

    // Once all three are unplugged, the device list is empty and nothing is left pending.
    EXPECT_EQ (request ("devices"), "ok []");
    EXPECT_EQ (request ("pending"), "ok 0");
    EXPECT_EQ (request ("quit"), "ok");
    EXPECT_TRUE (host.getProcess().waitForExit());
    EXPECT_TRUE (host.getProcess().exitedCleanly());
}

// Each reply is checked only by its prefix; on a mismatch the line is sent again to print the
// actual reply.
TEST_F (HostProgram, BadRequestsAreRefusedAndNeverStopTheHost)
{
    struct Case
    {
        const char* line;
        const char* reply;
    };

    for (const auto& [line, reply] : {
             // The double space in "plug  flagship" produces an empty word, which is refused.
             Case{"bogus", "error unknown command: bogus"},
             Case{"plug flagship e 114", "error usage: plug "},
             Case{"plug toaster e 114 1100000", "error unknown family toaster"},
             Case{"plug flagship zz 114 1100000", "error argument 2 is not a hexadecimal number"},
             Case{"plug flagship 12345 114 1100000", "error argument 2 is over 16 bits"},
             Case{"plug compact 13 100 1100000", "error a compact device's location"},
             Case{"unplug 42", "error nothing is plugged at 42"},
             Case{"plug  flagship e 114 1100000", "error empty word"},
             Case{"journal 42 unit=x", "error nothing is plugged at 42"},
             Case{"meters 42 [1, 2", "error usage: meters"},
             Case{"alert", "error no alert is showing"},
             Case{"write-mock-trees relative/folder", "error not an existing folder"},
             Case{"renderer-start studio_a 127.0.0.2", "error renderer studio_a not started: not a host-name label"},
             Case{"renderer-start studio-a 10.0.0.2", "error renderer studio-a not started: not a loopback address"},
             Case{"renderer-start studio-a 127.0.0.2 {\"layouts\": [], \"active\": 0}",
                  "error renderer studio-a not started: a renderer needs layouts"},
             Case{"renderer-start studio-a 127.0.0.2 {\"layouts\": [\"[1] 5.1\"]}", "error the options need"},
             Case{"renderer-stop studio-a", "error no renderer is named studio-a"},
         })
        EXPECT_TRUE (request (line).startsWith (reply)) << line << ": " << request (line);

    // These refusals depend on state, so a flagship and renderer studio-a are set up first.
    EXPECT_EQ (request ("plug flagship e 114 1100000"), "ok");
    EXPECT_EQ (request ("renderer-start studio-a 127.0.0.2"), "ok");

    for (const auto& [line, reply] : {
             Case{"plug flagship e 114 1100000", "error a device is plugged at"},
             Case{"meters 1100000 14 0 [1, 2", "error argument 4 is not JSON"},
             Case{"meters 1100000 14 0 [1, 70000]", "error argument 4: 70000"},
             Case{"journal 1100000 nonsense", "error argument 2 is not key=value"},
             Case{"journal 1100000 result=1", "error filter key result unknown"},
             Case{"front-panel 1100000 15 2 3 1 9", "error width is 1 to 4 bytes"},
             Case{"compact-change 1100000 5 0 3 00", "error the device at"},
             Case{"fail 1100000 melted 1", "error status melted unknown"},
             Case{"renderer-start studio-a 127.0.0.3", "error a renderer named studio-a is running"},
             Case{"renderer-start studio-b 127.0.0.2",
                  "error renderer studio-b not started: scripted renderer: cannot listen"},
         })
        EXPECT_TRUE (request (line).startsWith (reply)) << line << ": " << request (line);

    // Raw connections bypass HostControl so that bytes it would never send can reach the host.
    const auto socketFile = HostProcess::controlSocketIn (sandbox);
    {
        RawControlLine raw (socketFile);
        // These two bytes are not valid UTF-8, so the host refuses the line as text.
        ASSERT_TRUE (raw.send ("\xff\xfe\n"));
        EXPECT_EQ (raw.readLine(), "error the line is not UTF-8 text");

        // A client that goes away in the middle of a line.
        ASSERT_TRUE (raw.send ("unplug 11"));
    }
    {
        // A line over the cap is answered, then its connection closed.
        RawControlLine flooding (socketFile);
        // About 1.1 MB with no newline; the result of send is ignored because the host may close
        // the connection during the flood.
        flooding.send (std::string (1100 * 1024, 'x'));
        EXPECT_TRUE (flooding.readLine().startsWith ("error line over"));
        // An empty second read means the host closed this connection after answering.
        EXPECT_TRUE (flooding.readLine().isEmpty()) << "the connection is closed";
    }

    // The host still answers, on the old connection and on a new one.
    EXPECT_TRUE (request ("devices").startsWith ("ok [{\"family\": \"flagship\""));
    // A fresh connection checks that the socket still accepts clients after the flood.
    HostControl again (socketFile);
    EXPECT_TRUE (again.send ("unplug 1100000").ok);
    // Neither the bad bytes, the half line nor the flood ended the host.
    EXPECT_FALSE (host.getProcess().hasExited());
}

TEST_F (HostProgram, TheMockDevicesEmbeddedTreesAreTheSimulatedDevicesPublishedTrees)
{
    EXPECT_EQ (request ("plug flagship e 114 1100000"), "ok");
    EXPECT_EQ (request ("renderer-start studio-a 127.0.0.2"), "ok");
    EXPECT_EQ (request ("plug compact 13 100 205"), "ok");
    ASSERT_FALSE (published ("1100000").isVoid());
    ASSERT_FALSE (published ("205").isVoid());

    // scripts/regenerate-mock-trees.sh names the resources folder here to write them anew.
    const auto* regenerateInto = std::getenv ("CORVANE_MOCK_TREES_OUTPUT");
    // When the variable is set, the trees are written there; otherwise they go to the sandbox's
    // "trees" folder.
    const auto output =
        regenerateInto != nullptr ? juce::File (regenerateInto) : sandbox.getFolder().getChildFile ("trees");
    // write-mock-trees refuses a folder that does not exist, so it is created first.
    output.createDirectory();
    ASSERT_EQ (request ("write-mock-trees " + output.getFullPathName()), "ok");

    // When regenerating, the comparison is skipped because the files just written become the
    // reference.
    if (regenerateInto != nullptr)
        GTEST_SKIP() << "mock trees written to " << regenerateInto;

    for (const auto* name : {"MockVexa.json", "MockVexaMini.json"})
    {
        SCOPED_TRACE (name);
        const auto written = output.getChildFile (name).loadFileAsString();
        // The length check catches a tree written nearly empty before comparing it.
        EXPECT_GT (written.length(), 10000);
        // The files must match the checked-in resources byte for byte, line endings included.
        EXPECT_TRUE (written == juce::File (CORVANE_MOCK_TREES_FOLDER).getChildFile (name).loadFileAsString())
            << "resources/mock differs from what the host writes: run scripts/regenerate-mock-trees.sh";
    }

    // They read back as mock devices read them: a Device with the mock's name and uid, no key.
    const auto parsed = juce::JSON::parse (output.getChildFile ("MockVexaMini.json"));
    // The name and uid are the values write-mock-trees passes for the compact device, not the
    // simulated device's own.
    EXPECT_EQ (parsed["type"].toString(), "Device");
    EXPECT_EQ (parsed["properties"]["name"].toString(), "VEXA Mini");
    EXPECT_EQ (parsed["properties"]["uid"].toString(), "19");
    EXPECT_FALSE (parsed["properties"].hasProperty ("key"));
}
} // namespace
