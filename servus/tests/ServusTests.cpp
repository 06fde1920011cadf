// The zeroconf library's result texts and its in-process backend, which lets objects of one
// process find each other without a daemon.

#include "servus/Servus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace
{
/** Counts listener reports per instance name. */
struct RecordingListener : servus::Listener
{
    // Each report is kept in arrival order, so a repeated report shows up as a second entry.
    std::vector<std::string> added, removed;
    void instanceAdded (const std::string& instance) override { added.push_back (instance); }
    void instanceRemoved (const std::string& instance) override { removed.push_back (instance); }
};

// Renders a Result through its stream operator, which gives "text (code)".
std::string streamed (const servus::Result& result)
{
    std::ostringstream os;
    os << result;
    return os.str();
}
} // namespace

TEST (ServusResult, TextsOfKnownAndUnknownCodes)
{
    // Each row pairs a code with the text getString() must give. Codes outside the known table
    // fall back to "result", and code 13 expects the C library's strerror text for 13.
    const std::vector<std::pair<int, std::string>> cases{
        {0, "success"},
        {-1, "operation pending"},
        {-2, "Servus compiled without ZeroConf support"},
        {-3, "Error polling for events"},
        {-65537, "unknown error"},
        {-65548, "name conflict"},
        {-65551, "client library incompatible with daemon"},
        {-65559, "bad time"},
        {-65546, "result"}, // a gap in the table
        {-65570, "result"}, // refused by the system's policy
        {13, std::strerror (13)},
    };

    // The code is appended to the failure message, so a failing row can be told apart from the
    // others.
    for (const auto& [code, text] : cases)
        EXPECT_EQ (servus::Servus::Result (code).getString(), text) << code;

    // The fallback text is also printed with the code in parentheses.
    EXPECT_EQ (streamed (servus::Servus::Result (0)), "success (0)");
    EXPECT_EQ (streamed (servus::Servus::Result (-65570)), "result (-65570)");
    // A Result converts to true only for success, so pending (-1) counts as false.
    EXPECT_TRUE (servus::Servus::Result (0));
    EXPECT_FALSE (servus::Servus::Result (-1));
}

TEST (ServusFacade, ChoosesBackendByServiceNameAndDescribesItself)
{
    // TEST_DRIVER picks the in-process backend ("test"), and any other service name picks "dnssd".
    servus::Servus test (servus::TEST_DRIVER);
    servus::Servus real ("_vexa_xsv._tcp");
    EXPECT_EQ (test.getClassName(), "test");
    EXPECT_EQ (real.getClassName(), "dnssd");
    EXPECT_EQ (real.getName(), "_vexa_xsv._tcp");

    // getKeys() returns the two keys as id then type, and a key never set reads as an empty
    // string.
    test.set ("id", "42");
    test.set ("type", "Server");
    EXPECT_EQ (test.getKeys(), (servus::Servus::Strings{"id", "type"}));
    EXPECT_EQ (test.get ("id"), "42");
    EXPECT_EQ (test.get ("missing"), "");

    // The stream shows the announce and browse state, then the implementation, then each record
    // indented by four spaces.
    std::ostringstream os;
    os << test;
    EXPECT_EQ (os.str(),
               "Servus instance not announced not browsing, implementation test\n    id = 42\n    type = Server");

    std::ostringstream interfaces;
    // IF_ALL prints " all " and IF_LOCAL " local ", while a plain interface index such as 1 prints
    // nothing.
    interfaces << servus::Servus::IF_ALL << "|" << servus::Servus::IF_LOCAL << "|" << servus::Servus::Interface (1);
    EXPECT_EQ (interfaces.str(), " all | local |");
}

TEST (ServusInProcess, BrowsingReportsAnnouncedInstanceOnceWithItsPortAndRecords)
{
    servus::Servus announcer (servus::TEST_DRIVER);
    servus::Servus browser (servus::TEST_DRIVER);
    RecordingListener listener;
    // Together with the next two calls, the single entry checked below shows that the duplicate
    // and the null listener were dropped.
    browser.addListener (&listener);
    browser.addListener (&listener); // no duplicate
    browser.addListener (nullptr);   // ignored

    announcer.set ("id", "12345");
    // The backend adds servus_host and servus_port to the records beside the announcer's own id.
    ASSERT_EQ (announcer.announce (50000, "XSV (studio)").getCode(), 0);
    EXPECT_TRUE (announcer.isAnnounced());

    ASSERT_EQ (browser.beginBrowsing (servus::Servus::IF_ALL).getCode(), 0);
    // A second beginBrowsing while already browsing returns PENDING instead of starting again.
    EXPECT_EQ (browser.beginBrowsing (servus::Servus::IF_ALL).getCode(), servus::Servus::Result::PENDING);
    // Listeners hear of instances only inside browse(), so the report arrives here.
    EXPECT_EQ (browser.browse (10).getCode(), 0);
    EXPECT_EQ (listener.added, (std::vector<std::string>{"XSV (studio)"}));

    EXPECT_EQ (browser.getInstances(), (servus::Servus::Strings{"XSV (studio)"}));
    EXPECT_EQ (browser.getPort ("XSV (studio)"), 50000);
    EXPECT_EQ (browser.getHost ("XSV (studio)"), "localhost");
    EXPECT_EQ (browser.get ("XSV (studio)", "id"), "12345");
    EXPECT_TRUE (browser.containsKey ("XSV (studio)", "servus_port"));
    // The keys are expected in this order, with the backend's two keys after id.
    EXPECT_EQ (browser.getKeys ("XSV (studio)"), (servus::Servus::Strings{"id", "servus_host", "servus_port"}));

    // A record set while announced is published without a new announce.
    announcer.set ("id", "777");
    // A browse round is needed before the browser sees the changed value. The added count staying
    // at 1 shows an update is not reported as a new instance.
    browser.browse (10);
    EXPECT_EQ (browser.get ("XSV (studio)", "id"), "777");
    EXPECT_EQ (listener.added.size(), 1u);

    // After the withdraw and two browse rounds, the instance is reported removed exactly once.
    // getHost and getPort then answer "" and 0 for the unknown name.
    announcer.withdraw();
    browser.browse (10);
    browser.browse (10);
    EXPECT_EQ (listener.removed, (std::vector<std::string>{"XSV (studio)"}));
    EXPECT_TRUE (browser.getInstances().empty());
    EXPECT_EQ (browser.getHost ("XSV (studio)"), "");
    EXPECT_EQ (browser.getPort ("XSV (studio)"), 0);

    browser.removeListener (&listener);
}

TEST (ServusInProcess, SecondAnnounceIsPendingAndChangesNothing)
{
    servus::Servus announcer (servus::TEST_DRIVER);
    servus::Servus browser (servus::TEST_DRIVER);

    ASSERT_EQ (announcer.announce (1000, "first").getCode(), 0);
    // The pending second announce keeps the first name and port, as the discover below shows.
    EXPECT_EQ (announcer.announce (2000, "second").getCode(), servus::Servus::Result::PENDING);

    // discover browses on its own and leaves the browser not browsing afterward.
    EXPECT_EQ (browser.discover (servus::Servus::IF_ALL, 100), (servus::Servus::Strings{"first"}));
    EXPECT_EQ (browser.getPort ("first"), 1000);
    EXPECT_FALSE (browser.isBrowsing());
}

TEST (ServusInProcess, RenewedRegistrationOfOneNameIsReportedAddedAgain)
{
    servus::Servus browser (servus::TEST_DRIVER);
    RecordingListener listener;
    browser.addListener (&listener);
    browser.beginBrowsing (servus::Servus::IF_ALL);

    // Held through a pointer so that this first registration can be destroyed halfway through the
    // test.
    auto first = std::make_unique<servus::Servus> (servus::TEST_DRIVER);
    first->set ("crDate", "1");
    first->announce (1000, "renewed");
    browser.browse (10);

    // Destroying the first announcer and registering the same name again is reported as a second
    // add, with no removal, and the second port and records win.
    first.reset();
    servus::Servus second (servus::TEST_DRIVER);
    second.set ("crDate", "2");
    second.announce (2000, "renewed");
    browser.browse (10);
    browser.browse (10);

    EXPECT_EQ (listener.added, (std::vector<std::string>{"renewed", "renewed"}));
    EXPECT_TRUE (listener.removed.empty());
    EXPECT_EQ (browser.getPort ("renewed"), 2000);
    EXPECT_EQ (browser.get ("renewed", "crDate"), "2");
    browser.removeListener (&listener);
}

TEST (ServusInProcess, EmptyInstanceNameUsesHostNameAndDestructionWithdraws)
{
    servus::Servus browser (servus::TEST_DRIVER);
    {
        servus::Servus announcer (servus::TEST_DRIVER);
        // With an empty instance name, the host name is announced as the instance.
        ASSERT_EQ (announcer.announce (1234, "").getCode(), 0);
        EXPECT_EQ (browser.discover (servus::Servus::IF_ALL, 10), (servus::Servus::Strings{servus::getHostname()}));
    }
    // The announcer's destructor has withdrawn the instance, so nothing is found.
    EXPECT_TRUE (browser.discover (servus::Servus::IF_ALL, 10).empty());
}

TEST (ServusInProcess, ListenerMayRemoveItselfWhileCalled)
{
    struct SelfRemoving : servus::Listener
    {
        servus::Servus* owner = nullptr;
        int calls = 0;
        void instanceAdded (const std::string&) override
        {
            ++calls;
            // Removing the listener during its own callback must be tolerated. With two instances
            // announced, a single call shows the second report was not delivered to the removed
            // listener.
            owner->removeListener (this);
        }
        void instanceRemoved (const std::string&) override {}
    };

    servus::Servus a (servus::TEST_DRIVER), b (servus::TEST_DRIVER), browser (servus::TEST_DRIVER);
    SelfRemoving listener;
    listener.owner = &browser;
    browser.addListener (&listener);
    a.announce (1, "a");
    b.announce (2, "b");
    browser.discover (servus::Servus::IF_ALL, 10);
    EXPECT_EQ (listener.calls, 1);
}
