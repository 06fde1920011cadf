// The dns_sd backend against the loopback-only avahi-daemon that the test script starts.

#include "servus/Servus.h"
#include "testing/ZeroconfEnvironment.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <thread>

namespace
{
struct RecordingListener : servus::Listener
{
    std::vector<std::string> added, removed;
    void instanceAdded (const std::string& instance) override { added.push_back (instance); }
    void instanceRemoved (const std::string& instance) override { removed.push_back (instance); }
};

servus::Servus::Interface loopback()
{
    return static_cast<servus::Servus::Interface> (corvane::test::loopbackInterfaceIndex());
}

/** Browses in short rounds until the condition holds or 15 s pass. */
bool browseUntil (servus::Servus& browser, const std::function<bool()>& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 15000;
    while (!condition() && juce::Time::getMillisecondCounter() < deadline)
        browser.browse (50);
    return condition();
}

bool contains (const std::vector<std::string>& names, const std::string& name)
{
    return std::find (names.begin(), names.end(), name) != names.end();
}

std::string uniqueInstance (const char* prefix)
{
    return prefix + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).toStdString();
}
} // namespace

class ServusZeroconf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto reason = corvane::test::zeroconfUnavailableReason();
        if (reason.isNotEmpty())
            FAIL() << reason;
    }
};

TEST_F (ServusZeroconf, AnnouncedInstanceIsResolvedWithRecordsUpdatedAndWithdrawn)
{
    const auto instance = uniqueInstance ("servus-");
    const std::string longValue (300, 'v');

    servus::Servus announcer ("_vexa_xsv._tcp");
    announcer.set ("type", "Server");
    announcer.set ("long", longValue);
    ASSERT_EQ (announcer.announce (45679, instance, loopback()).getCode(), 0);
    EXPECT_TRUE (announcer.isAnnounced());
    EXPECT_EQ (announcer.announce (45679, instance, loopback()).getCode(), servus::Servus::Result::PENDING);

    servus::Servus browser ("_vexa_xsv._tcp");
    RecordingListener listener;
    browser.addListener (&listener);
    ASSERT_EQ (browser.beginBrowsing (loopback()).getCode(), 0);
    ASSERT_TRUE (browseUntil (browser, [&] { return contains (listener.added, instance); }));

    EXPECT_EQ (browser.getPort (instance), 45679);
    EXPECT_EQ (browser.get (instance, "type"), "Server");
    // "long=" and the value fill one TXT item of at most 255 bytes.
    EXPECT_EQ (browser.get (instance, "long"), longValue.substr (0, 250));
    const auto host = browser.getHost (instance);
    ASSERT_FALSE (host.empty());
    EXPECT_EQ (host.back(), '.');

    // An updated record is published without withdrawing: a fresh browse resolves the new value
    // once the daemon has re-announced it.
    announcer.set ("type", "Mixer");
    EXPECT_TRUE (announcer.isAnnounced());
    bool updated = false;
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (!updated && juce::Time::getMillisecondCounter() < deadline)
    {
        servus::Servus fresh ("_vexa_xsv._tcp");
        fresh.discover (loopback(), 1000);
        updated = fresh.get (instance, "type") == "Mixer";
    }
    EXPECT_TRUE (updated);

    announcer.withdraw();
    EXPECT_FALSE (announcer.isAnnounced());
    ASSERT_TRUE (browseUntil (browser, [&] { return contains (listener.removed, instance); }));
    EXPECT_FALSE (contains (browser.getInstances(), instance));
    EXPECT_EQ (std::count (listener.removed.begin(), listener.removed.end(), instance), 1);
}

// A browse reports a fresh registration before the daemon can resolve it (it still probes the new
// records): the instance must come once its records answer, however late, and never be lost.
TEST_F (ServusZeroconf, InstancesAnnouncedWhileBrowsingAreEachReportedWithTheirRecords)
{
    servus::Servus browser ("_vexa_xsv._tcp");
    RecordingListener listener;
    browser.addListener (&listener);
    ASSERT_EQ (browser.beginBrowsing (loopback()).getCode(), 0);

    for (const unsigned short port : {45681, 45682, 45683})
    {
        const auto instance = uniqueInstance ("late-");
        servus::Servus announcer ("_vexa_xsv._tcp");
        announcer.set ("id", std::to_string (port));

        // Announced while the browser waits for events, as a service starts beside a running client.
        int announced = servus::Servus::Result::PENDING;
        std::thread announcing ([&] { announced = announcer.announce (port, instance, loopback()).getCode(); });
        const auto found = browseUntil (browser, [&] { return contains (listener.added, instance); });
        announcing.join();

        ASSERT_EQ (announced, 0);
        ASSERT_TRUE (found) << instance;
        EXPECT_EQ (browser.getPort (instance), port);
        EXPECT_EQ (browser.get (instance, "id"), std::to_string (port));
    }
}
