#include "RunningServer.h"

#include "comms/ServerDiscovery.h"
#include "comms/ServerPublish.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <net/if.h>
#include <thread>
#include <unistd.h>

// Against the session's avahi-daemon, which is confined to the loopback interface; every browse and
// announcement here names that interface.

namespace
{
/** Empty when the loopback avahi-daemon can be used, otherwise why not. */
std::string zeroconfUnavailableReason()
{
    const char* status = std::getenv ("CORVANE_TEST_ZEROCONF");
    if (status != nullptr && std::string (status) == "ready")
        return {};
    if (status == nullptr || *status == '\0')
        return "zeroconf tests need the loopback avahi-daemon (CORVANE_TEST_ZEROCONF is not set)";
    return std::string ("zeroconf tests cannot run: ") + status;
}

class Events
{
public:
    void add (const std::string& event)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            lines.push_back (event);
        }
        changed.notify_all();
    }

    /** Waits for a line that starts with the prefix; answers it, or empty. */
    std::string waitForPrefix (const std::string& prefix, std::chrono::milliseconds timeout = std::chrono::seconds (20))
    {
        std::unique_lock<std::mutex> lock (mutex);
        std::string found;
        changed.wait_for (lock, timeout,
                          [&]
                          {
                              for (const auto& line : lines)
                                  if (line.rfind (prefix, 0) == 0)
                                  {
                                      found = line;
                                      return true;
                                  }
                              return false;
                          });
        return found;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
};

class LoopbackPublish : public Dolby::Comms::ServerPublish
{
public:
    LoopbackPublish()
        : ServerPublish (::if_nametoindex ("lo"))
    {
    }
    void ReceivePublished (std::string name, std::string type, std::string) override
    {
        events.add ("published " + name + " " + type);
    }
    void ReceivePublishFailed (int code) override { events.add ("failed " + std::to_string (code)); }
    Events events;
};

class LoopbackDiscovery : public Dolby::Comms::ServerDiscovery
{
public:
    LoopbackDiscovery()
        : ServerDiscovery (::if_nametoindex ("lo"))
    {
    }
    void ReceiveDiscoveredAddress (const Dolby::Comms::Address& address) override
    {
        events.add ("discovered " + std::to_string (address.port) + " " + address.host);
    }
    void ReceiveDisappearedAddress (const Dolby::Comms::Address& address) override
    {
        events.add ("disappeared " + std::to_string (address.port) + " " + address.host);
    }
    Events events;
};

/** Runs the object's loop on a thread; stops and joins on destruction. */
template <typename Loop> class Running
{
public:
    Running()
    {
        thread = std::thread ([this] { loop.Run(); });
        while (!loop.IsRunning())
            std::this_thread::yield();
    }
    ~Running() { stop(); }
    void stop()
    {
        if (!thread.joinable())
            return;
        loop.Stop();
        thread.join();
    }
    Loop loop;

private:
    std::thread thread;
};
} // namespace

TEST (ZeroconfRendererLink, PublishedServerIsDiscoveredOnLoopback)
{
    const auto reason = zeroconfUnavailableReason();
    if (!reason.empty())
        GTEST_SKIP() << reason;

    RunningServer server;
    const std::string name = "Corvane Test Renderer " + std::to_string (::getpid());
    const std::string portText = std::to_string (server.port());

    Running<LoopbackPublish> publish;
    publish.loop.Publish (static_cast<short> (server.port()), name);
    ASSERT_EQ (publish.loop.events.waitForPrefix ("published "), "published " + name + " _dlb-comms-srv._tcp.");
    publish.loop.Publish (static_cast<short> (server.port()), name);
    EXPECT_EQ (publish.loop.events.waitForPrefix ("failed "), "failed 1");

    {
        Running<LoopbackDiscovery> discovery;
        const std::string found = discovery.loop.events.waitForPrefix ("discovered " + portText + " ");
        ASSERT_FALSE (found.empty()) << "the announced server was not found reachable";
        EXPECT_NE (found.find (".local"), std::string::npos) << found;
    }

    // Stop withdraws the announcement: the same name is free again and comes back unchanged.
    publish.stop();
    Running<LoopbackPublish> again;
    again.loop.Publish (static_cast<short> (server.port()), name);
    EXPECT_EQ (again.loop.events.waitForPrefix ("published "), "published " + name + " _dlb-comms-srv._tcp.");
}
