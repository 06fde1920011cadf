// The DNS-SD backend against an in-process dns_sd that refuses requests, fails a running browse or
// loses a registration, as a zeroconf daemon does that is not up yet, restarts or goes away.

#include "servus/Servus.h"
#include "servus/dnssd/DnsSdFunctions.h"
#include "testing/dnssd/FakeDnsSd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include <iostream>
#include <sstream>

namespace
{
const std::string serviceType = "_vexa_xsv._tcp";
constexpr int daemonGone = kDNSServiceErr_Unknown;

struct ServusAgainstTheDaemon : ::testing::Test
{
    FakeDnsSd& fake = FakeDnsSd::instance();
    std::ostringstream errors;
    std::streambuf* standardError = nullptr;

    void SetUp() override
    {
        fake.reset();
        standardError = std::cerr.rdbuf (errors.rdbuf());
    }

    // Every failure here reaches the caller, who logs it: the library writes no line of its own.
    void TearDown() override
    {
        std::cerr.rdbuf (standardError);
        EXPECT_EQ (errors.str(), "");
    }

    std::unique_ptr<servus::Servus> make()
    {
        return std::make_unique<servus::Servus> (serviceType, FakeDnsSd::functions<servus::dnssd::DnsSdFunctions>());
    }
};

bool readable (int socket)
{
    pollfd watched{socket, POLLIN, 0};
    return ::poll (&watched, 1, (int) FakeDnsSd::defaultWait.count()) == 1;
}

TEST_F (ServusAgainstTheDaemon, RequestsRefusedAtTheStartLeaveNothingStanding)
{
    auto zeroconf = make();
    fake.browseError = daemonGone;
    fake.registerError = daemonGone;

    EXPECT_EQ (zeroconf->beginBrowsing (servus::Servus::IF_ALL).getCode(), daemonGone);
    EXPECT_FALSE (zeroconf->isBrowsing());
    EXPECT_NE (zeroconf->browse (0).getCode(), 0) << "a browse that never began reports nothing";

    EXPECT_EQ (zeroconf->announce (4000, "XSV (studio)").getCode(), daemonGone);
    EXPECT_FALSE (zeroconf->isAnnounced());
    EXPECT_EQ (zeroconf->getAnnouncementSocket(), -1);
    EXPECT_EQ (fake.liveRequests(), 0);
}

// The daemon's client library reports the daemon's going away to a running browse as an error
// reply; afterwards the browse hears nothing, so the failure must reach the caller.
TEST_F (ServusAgainstTheDaemon, ABrowseTheDaemonFailsReportsItUntilBegunAgain)
{
    auto zeroconf = make();
    ASSERT_EQ (zeroconf->beginBrowsing (servus::Servus::IF_ALL).getCode(), 0);
    EXPECT_EQ (zeroconf->browse (0).getCode(), 0);

    fake.browseReply ("", serviceType + ".", "local.", daemonGone);
    EXPECT_EQ (zeroconf->browse (1000).getCode(), daemonGone);
    EXPECT_EQ (zeroconf->browse (0).getCode(), daemonGone) << "the ended browse keeps saying so";

    zeroconf->endBrowsing();
    ASSERT_EQ (zeroconf->beginBrowsing (servus::Servus::IF_ALL).getCode(), 0);
    EXPECT_EQ (zeroconf->browse (0).getCode(), 0);
    EXPECT_EQ (fake.liveRequests(), 1);
    EXPECT_EQ (fake.faults(), 0);
}

TEST_F (ServusAgainstTheDaemon, ARegistrationTheDaemonLosesIsDroppedWhenItsNewsIsHandled)
{
    auto zeroconf = make();
    fake.answerRegistrations = true;
    ASSERT_EQ (zeroconf->announce (4000, "XSV (studio)").getCode(), 0);
    ASSERT_TRUE (zeroconf->isAnnounced());

    const auto socket = zeroconf->getAnnouncementSocket();
    ASSERT_GE (socket, 0);
    EXPECT_EQ (zeroconf->handleAnnouncementEvents().getCode(), 0) << "no news: it stands";
    EXPECT_TRUE (zeroconf->isAnnounced());

    fake.registerReply (daemonGone, "XSV (studio)");
    ASSERT_TRUE (readable (socket));
    EXPECT_EQ (zeroconf->handleAnnouncementEvents().getCode(), daemonGone);
    EXPECT_FALSE (zeroconf->isAnnounced());
    EXPECT_EQ (zeroconf->getAnnouncementSocket(), -1);
    EXPECT_EQ (fake.liveRegistrations(), 0);
    EXPECT_EQ (::fcntl (socket, F_GETFD), -1) << "the released request's socket is closed";

    ASSERT_EQ (zeroconf->announce (4000, "XSV (studio)").getCode(), 0) << "it can be registered again";
    EXPECT_EQ (fake.liveRegistrations(), 1);
    EXPECT_EQ (fake.faults(), 0);
}
} // namespace
