// The host program as a child process: its control socket's protocol, and a device plugged in
// through it reaching the service.

#include "process/LocalSocket.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"
#include "testing/TemporaryHome.h"

#include <gtest/gtest.h>

#include <tuple>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvane::test;

namespace
{
constexpr int generousMs = 30000;

/** One connection to the host's control socket. */
class ControlLine
{
public:
    explicit ControlLine (const juce::File& socketFile)
    {
        pumpUntil (
            [&]
            {
                juce::String error;
                descriptor = shared::LocalSocket::connectTo (socketFile, error);
                return descriptor >= 0;
            },
            generousMs);
    }

    ~ControlLine()
    {
        if (descriptor >= 0)
            close (descriptor);
    }

    bool isConnected() const { return descriptor >= 0; }

    /** Sends bytes as they are (no line end added). */
    bool sendRaw (const std::string& bytes)
    {
        size_t sent = 0;

        while (sent < bytes.size())
        {
            const auto written = send (descriptor, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

            if (written <= 0)
                return false;

            sent += (size_t) written;
        }

        return true;
    }

    /** The next reply line; empty when none arrives in time or the host closed the connection. */
    juce::String readLine()
    {
        for (;;)
        {
            if (const auto end = pending.find ('\n'); end != std::string::npos)
            {
                const auto line = pending.substr (0, end);
                pending.erase (0, end + 1);
                return juce::String::fromUTF8 (line.data(), (int) line.size());
            }

            pollfd entry{descriptor, POLLIN, 0};
            char bytes[65536];

            if (poll (&entry, 1, generousMs) <= 0)
                return {};

            const auto got = recv (descriptor, bytes, sizeof (bytes), 0);

            if (got <= 0)
                return {};

            pending.append (bytes, (size_t) got);
        }
    }

    juce::String request (const juce::String& line)
    {
        return sendRaw (line.toStdString() + "\n") ? readLine() : juce::String();
    }

    /** The JSON payload of an "ok" reply. */
    juce::var requestJson (const juce::String& line)
    {
        const auto reply = request (line);
        return reply.startsWith ("ok ") ? juce::JSON::parse (reply.substring (3)) : juce::var();
    }

private:
    int descriptor = -1;
    std::string pending;
};

/** The host started with its own HOME, runtime folder and control socket. */
class HostProgram : public TemporaryHomeTest
{
protected:
    void SetUp() override
    {
        folder = createTemporaryFolder ("host");
        chmod (folder.getFullPathName().toRawUTF8(), 0700);
        socketFile = folder.getChildFile ("control");
        setenv ("CORVANE_RUNTIME_DIR", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("CORVANE_HOST_CONTROL", socketFile.getFullPathName().toRawUTF8(), 1);
        setenv ("CORVANE_NETWORK_LOOPBACK", "1", 1);
        setenv ("AVAHI_COMPAT_NOWARN", "1", 1);
        ASSERT_TRUE (host.start (juce::StringArray (CORVANE_SERVICE_HOST), 0));
    }

    void TearDown() override
    {
        if (host.isRunning())
        {
            ControlLine (socketFile).request ("quit");
            host.waitForProcessToFinish (generousMs);
        }

        if (host.isRunning())
            host.kill();

        unsetenv ("CORVANE_HOST_CONTROL");
        unsetenv ("CORVANE_RUNTIME_DIR");
        folder.deleteRecursively();
    }

    juce::var published (ControlLine& control, const juce::String& location)
    {
        juce::var found;
        pumpUntil (
            [&]
            {
                const auto list = control.requestJson ("devices");

                if (!list.isArray())
                    return false;

                for (const auto& device : *list.getArray())
                    if (device["location"] == location && (bool) device["published"])
                        found = device;

                return !found.isVoid();
            },
            generousMs);
        return found;
    }

    juce::File folder, socketFile;
    juce::ChildProcess host;
};
} // namespace

TEST_F (HostProgram, EachFamilyIsPublishedAndTheDevicesChangesReachTheService)
{
    ControlLine control (socketFile);
    ASSERT_TRUE (control.isConnected());

    // Sent in one write, so the open faults are in place before the first open.
    ASSERT_TRUE (control.sendRaw ("plug flagship e 114 1100000\nopen-fails 1100000 2\n"));
    EXPECT_EQ (control.readLine(), "ok");
    EXPECT_EQ (control.readLine(), "ok");
    EXPECT_EQ (control.request ("plug dax 6 100 2100000"), "ok");
    EXPECT_EQ (control.request ("plug compact 13 100 205"), "ok");

    for (const auto& [location, family, uid] :
         {std::tuple{"1100000", "flagship", 0x1100000}, std::tuple{"2100000", "dax", 0x2100000},
          std::tuple{"205", "compact", 517}})
    {
        SCOPED_TRACE (family);
        const auto device = published (control, location);
        ASSERT_FALSE (device.isVoid());
        EXPECT_EQ (device["family"].toString(), family);
        EXPECT_EQ (device["uid"].toString(), juce::String (uid));
    }

    // Every request is journalled with its time of arrival.
    const auto gets = control.requestJson ("journal 1100000 get=1 request=1");
    ASSERT_TRUE (gets.isArray());
    ASSERT_FALSE (gets.getArray()->isEmpty());
    EXPECT_GT ((juce::int64) (*gets.getArray())[0]["t"], 0);

    // A front-panel change and a change-queue entry are read back by the service's pollers.
    const auto readsOf = [&] (const juce::String& query) { return control.request ("journal-count " + query); };
    const auto panelQuery = juce::String ("1100000 unit=15 cs=2 ch=3 get=1 request=1");
    const auto compactQuery = juce::String ("205 request=1 get=1 type=5 instance=0 parameter=3");
    const auto panelReads = readsOf (panelQuery), compactReads = readsOf (compactQuery);
    EXPECT_EQ (control.request ("front-panel 1100000 15 2 3 -100"), "ok");
    EXPECT_EQ (control.request ("compact-change 205 5 0 3 00000000"), "ok");
    EXPECT_TRUE (pumpUntil ([&] { return readsOf (panelQuery) != panelReads; }, generousMs));
    EXPECT_TRUE (pumpUntil ([&] { return readsOf (compactQuery) != compactReads; }, generousMs));

    EXPECT_EQ (control.request ("journal-clear 205"), "ok");
    EXPECT_EQ (control.request ("journal-count 205 request=3"), "ok 0");

    EXPECT_EQ (control.request ("unplug 1100000"), "ok");
    EXPECT_EQ (control.request ("unplug 2100000"), "ok");
    EXPECT_EQ (control.request ("unplug 205"), "ok");
    EXPECT_EQ (control.request ("devices"), "ok []");

    EXPECT_EQ (control.request ("quit"), "ok");
    EXPECT_TRUE (host.waitForProcessToFinish (generousMs));
    EXPECT_EQ (host.getExitCode(), 0u);
}

TEST_F (HostProgram, BadRequestsAreRefusedAndNeverStopTheHost)
{
    ControlLine control (socketFile);
    ASSERT_TRUE (control.isConnected());

    struct Case
    {
        const char* line;
        const char* reply;
    };

    for (const auto& [line, reply] : {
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
         })
        EXPECT_TRUE (control.request (line).startsWith (reply)) << line;

    ASSERT_TRUE (control.sendRaw ("\xff\xfe\n"));
    EXPECT_EQ (control.readLine(), "error the line is not UTF-8 text");

    EXPECT_EQ (control.request ("plug flagship e 114 1100000"), "ok");
    EXPECT_TRUE (control.request ("plug flagship e 114 1100000").startsWith ("error a device is plugged at"));
    EXPECT_TRUE (control.request ("meters 1100000 14 0 [1, 2").startsWith ("error argument 4 is not JSON"));
    EXPECT_TRUE (control.request ("journal 1100000 nonsense").startsWith ("error argument 2 is not key=value"));
    EXPECT_TRUE (control.request ("journal 1100000 result=1").startsWith ("error filter key result unknown"));
    EXPECT_TRUE (control.request ("front-panel 1100000 15 2 3 1 9").startsWith ("error width is 1 to 4 bytes"));
    EXPECT_TRUE (control.request ("compact-change 1100000 5 0 3 00").startsWith ("error the device at"));
    EXPECT_TRUE (control.request ("meters 1100000 14 0 [1, 70000]").startsWith ("error argument 4: 70000"));

    // A client that goes away in the middle of a line, and one whose line is over the cap.
    {
        ControlLine leaving (socketFile);
        ASSERT_TRUE (leaving.sendRaw ("unplug 11"));
    }
    {
        ControlLine flooding (socketFile);
        ASSERT_TRUE (flooding.isConnected());
        std::string flood (1100 * 1024, 'x');
        flooding.sendRaw (flood);
        EXPECT_TRUE (flooding.readLine().startsWith ("error line over"));
        EXPECT_TRUE (flooding.readLine().isEmpty()) << "the connection is closed";
    }

    // The host still answers, on the old connection and on a new one.
    EXPECT_TRUE (control.request ("devices").startsWith ("ok [{\"family\": \"flagship\""));
    ControlLine again (socketFile);
    EXPECT_EQ (again.request ("unplug 1100000"), "ok");
    EXPECT_TRUE (host.isRunning());
}

TEST_F (HostProgram, TheMockDevicesEmbeddedTreesAreTheSimulatedDevicesPublishedTrees)
{
    ControlLine control (socketFile);
    EXPECT_EQ (control.request ("plug flagship e 114 1100000"), "ok");
    EXPECT_EQ (control.request ("plug compact 13 100 205"), "ok");
    ASSERT_FALSE (published (control, "1100000").isVoid());
    ASSERT_FALSE (published (control, "205").isVoid());

    // scripts/regenerate-mock-trees.sh names the resources folder here to write them anew.
    const auto* regenerateInto = std::getenv ("CORVANE_MOCK_TREES_OUTPUT");
    const auto output = regenerateInto != nullptr ? juce::File (regenerateInto) : folder.getChildFile ("trees");
    output.createDirectory();
    ASSERT_EQ (control.request ("write-mock-trees " + output.getFullPathName()), "ok");

    if (regenerateInto != nullptr)
        GTEST_SKIP() << "mock trees written to " << regenerateInto;

    for (const auto* name : {"MockVexa.json", "MockVexaMini.json"})
    {
        SCOPED_TRACE (name);
        const auto written = output.getChildFile (name).loadFileAsString();
        EXPECT_GT (written.length(), 10000);
        EXPECT_TRUE (written == juce::File (CORVANE_MOCK_TREES_FOLDER).getChildFile (name).loadFileAsString())
            << "resources/mock differs from what the host writes: run scripts/regenerate-mock-trees.sh";
    }

    // They read back as mock devices read them: a Device with the mock's name and uid, no key.
    const auto parsed = juce::JSON::parse (output.getChildFile ("MockVexaMini.json"));
    EXPECT_EQ (parsed["type"].toString(), "Device");
    EXPECT_EQ (parsed["properties"]["name"].toString(), "VEXA Mini");
    EXPECT_EQ (parsed["properties"]["uid"].toString(), "19");
    EXPECT_FALSE (parsed["properties"].hasProperty ("key"));
}
