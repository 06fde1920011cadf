// The host program as a child process: its control socket's protocol, and a device plugged in
// through it reaching the service.

#include "process/LocalSocket.h"
#include "testing/MessagePump.h"
#include "testing/TemporaryFolder.h"
#include "testing/TemporaryHome.h"

#include <gtest/gtest.h>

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

TEST_F (HostProgram, APluggedFlagshipIsPublishedAndItsRequestsAreJournalled)
{
    ControlLine control (socketFile);
    ASSERT_TRUE (control.isConnected());

    EXPECT_EQ (control.request ("plug flagship e 114 1100000"), "ok");
    const auto device = published (control, "1100000");
    ASSERT_FALSE (device.isVoid());
    EXPECT_EQ (device["family"].toString(), "flagship");
    EXPECT_EQ (device["uid"].toString(), juce::String (0x1100000));

    // Opening it read its controls: class requests, each stamped.
    const auto gets = control.requestJson ("journal 1100000 get=1 request=1");
    ASSERT_TRUE (gets.isArray());
    ASSERT_FALSE (gets.getArray()->isEmpty());
    EXPECT_GT ((juce::int64) (*gets.getArray())[0]["t"], 0);
    EXPECT_EQ (control.request ("journal-count 1100000 get=1 request=1").getTrailingIntValue() > 0, true);

    EXPECT_EQ (control.request ("unplug 1100000"), "ok");
    EXPECT_TRUE (pumpUntil ([&] { return control.request ("devices") == "ok []"; }, generousMs));

    EXPECT_EQ (control.request ("quit"), "ok");
    EXPECT_TRUE (host.waitForProcessToFinish (generousMs));
    EXPECT_EQ (host.getExitCode(), 0u);
}
