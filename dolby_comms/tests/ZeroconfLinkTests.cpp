#include "RunningServer.h"

#include "comms/ServerDiscovery.h"
#include "comms/ServerPublish.h"
#include "dns/ServiceDiscovery.h"
#include "dns/ServiceSocketPool.h"
#include "logging/Configurator.h"
#include "testing/renderer/RendererHostAnnouncement.h"

#include <algorithm>
#include <arpa/inet.h>
#include <condition_variable>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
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

    /** Whether a line starts with the prefix, now. */
    bool has (const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock (mutex);
        return std::any_of (lines.begin(), lines.end(),
                            [&] (const std::string& line) { return line.rfind (prefix, 0) == 0; });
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

/** Tells of every instance the daemon withdraws from a browse on the loopback interface, as a line
    "withdrawn <name>"; it runs its loop on a thread of its own while it exists. */
class WithdrawalWatch : public Dolby::DNS::IServiceDiscoveryDelegate
{
public:
    WithdrawalWatch()
        : discovery (pool, ::if_nametoindex ("lo"))
    {
        discovery.SetDelegate (this);
        browse = discovery.Discover (Dolby::DNS::Service::SERVER, Dolby::DNS::Service::TCP);
        thread = std::thread ([this] { pool.Run(); });
        pool.WaitUntilRunning();
    }
    ~WithdrawalWatch() override
    {
        pool.Stop();
        thread.join();
        browse.reset();
    }

    void Discovered (Dolby::DNS::Service) override {}
    void Vanished (Dolby::DNS::Service service) override { events.add ("withdrawn " + service.GetName()); }

    Events events;

private:
    Dolby::DNS::ServiceSocketPool pool;
    Dolby::DNS::ServiceDiscovery discovery;
    std::unique_ptr<Dolby::DNS::IServiceRegistration> browse;
    std::thread thread;
};

/** A TCP listener on a loopback address that never accepts: connections complete in its backlog. */
class LoopbackListener
{
public:
    explicit LoopbackListener (const std::string& address)
    {
        descriptor = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        ::inet_pton (AF_INET, address.c_str(), &bound.sin_addr);
        socklen_t length = sizeof (bound);
        if (::bind (descriptor, reinterpret_cast<sockaddr*> (&bound), length) == 0 && ::listen (descriptor, 16) == 0 &&
            ::getsockname (descriptor, reinterpret_cast<sockaddr*> (&bound), &length) == 0)
            boundPort = ntohs (bound.sin_port);
    }
    ~LoopbackListener() { ::close (descriptor); }

    /** 0 when the address cannot be listened on. */
    int port() const { return boundPort; }

private:
    int descriptor = -1;
    int boundPort = 0;
};

/** Collects what the discovery library logs while it exists. */
class CollectedLog
{
public:
    CollectedLog()
    {
        Dolby::Comms_Logging::Configurator::setOutput ("comms_mdns", "STRING");
        Dolby::Comms_Logging::outputString();
    }
    ~CollectedLog() { Dolby::Comms_Logging::Configurator::useDefaultOutput ("comms_mdns"); }

    /** Waits until the text has been logged. */
    bool waitFor (const std::string& text, std::chrono::seconds timeout = std::chrono::seconds (30))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            collected += Dolby::Comms_Logging::outputString();
            if (collected.find (text) != std::string::npos)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    }

    std::string text() const { return collected; }

private:
    std::string collected;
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

TEST (ZeroconfRendererLink, AnEndpointAnnouncedTwiceStaysWhileOneAnnouncementStands)
{
    const auto reason = zeroconfUnavailableReason();
    if (!reason.empty())
        GTEST_SKIP() << reason;

    // One renderer announced under two names, and another one elsewhere whose withdrawal, reported
    // after the first name's, marks that the first name's was handled.
    RunningServer server;
    RunningServer other;
    const std::string serverPort = std::to_string (server.port());
    const std::string otherPort = std::to_string (other.port());
    const std::string tag = " " + std::to_string (::getpid());
    Running<LoopbackPublish> first;
    Running<LoopbackPublish> second;
    Running<LoopbackPublish> marker;
    first.loop.Publish (static_cast<short> (server.port()), "Corvane Twin One" + tag);
    second.loop.Publish (static_cast<short> (server.port()), "Corvane Twin Two" + tag);
    marker.loop.Publish (static_cast<short> (other.port()), "Corvane Twin Marker" + tag);
    for (auto* publish : {&first, &second, &marker})
        ASSERT_FALSE (publish->loop.events.waitForPrefix ("published ").empty());

    WithdrawalWatch watch;
    Running<LoopbackDiscovery> discovery;
    auto& events = discovery.loop.events;
    ASSERT_FALSE (events.waitForPrefix ("discovered " + serverPort + " ").empty());
    ASSERT_FALSE (events.waitForPrefix ("discovered " + otherPort + " ").empty());

    first.stop();
    ASSERT_FALSE (watch.events.waitForPrefix ("withdrawn Corvane Twin One" + tag).empty());
    marker.stop();
    ASSERT_FALSE (events.waitForPrefix ("disappeared " + otherPort + " ").empty());
    EXPECT_FALSE (events.has ("disappeared " + serverPort + " ")) << "gone while its other name stands";

    second.stop();
    EXPECT_FALSE (events.waitForPrefix ("disappeared " + serverPort + " ").empty());
}

TEST (ZeroconfRendererLink, AnInstanceWhoseResolveFailedIsResolvedAgainUntilItIsFound)
{
    const auto reason = zeroconfUnavailableReason();
    if (!reason.empty())
        GTEST_SKIP() << reason;

    // A renderer announced before its host name leads anywhere: the daemon's resolve times out.
    // Once the host's address is announced too, a later resolve finds it.
    const std::string address = "127.0.0.9";
    LoopbackListener renderer (address);
    ASSERT_NE (renderer.port(), 0) << "cannot listen on " << address;
    const std::string label = "corvane-late-" + std::to_string (::getpid());
    CollectedLog log;
    Running<LoopbackDiscovery> discovery;

    corvane::test::RendererHostAnnouncement instance (label, address, renderer.port(), {false, {label}});
    // Other tests' renderers may be found meanwhile: this one is told by its port.
    const std::string found = "discovered " + std::to_string (renderer.port()) + " ";
    ASSERT_TRUE (log.waitFor ("DNSServiceResolve of " + label + "._dlb-comms-srv._tcp.local. failed")) << log.text();
    EXPECT_FALSE (discovery.loop.events.has (found));

    corvane::test::RendererHostAnnouncement host (label, address, renderer.port(), {true, {}});
    EXPECT_EQ (discovery.loop.events.waitForPrefix (found), found + label + ".local") << log.text();
}
