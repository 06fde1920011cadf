// Proves that the loopback avahi-daemon started by the test script answers the dns_sd API:
// a registration can be browsed, resolved, and its host name resolves to the loopback address.

#include "testing/ZeroconfEnvironment.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <dns_sd.h>
#include <netdb.h>
#include <sys/select.h>

#include <string>

namespace
{
/** Owns a DNSServiceRef and processes its results until a flag is set or time runs out. */
struct ServiceRef
{
    // Null until a DNSService call fills it; deallocating it ends that registration, browse or
    // resolve when the test returns.
    DNSServiceRef ref = nullptr;
    ~ServiceRef()
    {
        if (ref != nullptr)
            DNSServiceRefDeallocate (ref);
    }

    // Waits on the ref's socket in 100 ms slices so the deadline is rechecked;
    // DNSServiceProcessResult runs the callback, which sets done through the Found context.
    // Returns false on a processing error, or when done is still false at the deadline.
    bool processUntil (const bool& done, int timeoutMs = 30000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        const int fd = DNSServiceRefSockFD (ref);

        while (! done && juce::Time::getMillisecondCounter() < deadline)
        {
            fd_set readSet;
            FD_ZERO (&readSet);
            FD_SET (fd, &readSet);
            timeval tv { 0, 100 * 1000 };

            // Results are processed only when the socket is readable, since
            // DNSServiceProcessResult would otherwise block past the deadline.
            if (::select (fd + 1, &readSet, nullptr, nullptr, &tv) > 0
                && DNSServiceProcessResult (ref) != kDNSServiceErr_NoError)
                return false;
        }
        return done;
    }
};

// One context shared by all three callbacks: each sets its own flag, and the browse callback
// matches on instanceName and fills domain for the resolve call.
struct Found
{
    bool registered = false, browsed = false, resolved = false;
    std::string instanceName, domain, hostTarget;
    uint16_t port = 0;
};
} // namespace

TEST (ZeroconfSmoke, LoopbackDaemonRegistersBrowsesAndResolves)
{
    const auto reason = corvane::test::zeroconfUnavailableReason();
    // A missing daemon fails the test with the reason rather than skipping it.
    if (reason.isNotEmpty())
        FAIL() << reason;

    const auto lo = corvane::test::loopbackInterfaceIndex();
    // Index 0 means any interface in dns_sd, so a real index keeps every step on loopback.
    ASSERT_NE (lo, 0u);

    // A random instance name keeps registrations from other runs from matching.
    const auto instance = "smoke-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    Found found;

    ServiceRef registration;
    // Registers port 45678 in network byte order; the callback records whether the daemon accepted
    // it.
    ASSERT_EQ (DNSServiceRegister (&registration.ref, 0, lo, instance.toRawUTF8(), "_vexa_xsv._tcp", nullptr,
                                   nullptr, htons (45678), 0, nullptr,
                                   [] (DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error, const char*,
                                       const char*, const char*, void* context) {
                                       static_cast<Found*> (context)->registered = (error == kDNSServiceErr_NoError);
                                   },
                                   &found),
               kDNSServiceErr_NoError);
    ASSERT_TRUE (registration.processUntil (found.registered));

    ServiceRef browse;
    ASSERT_EQ (DNSServiceBrowse (&browse.ref, 0, lo, "_vexa_xsv._tcp", nullptr,
                                 [] (DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error,
                                     const char* name, const char*, const char* domain, void* context) {
                                     auto& f = *static_cast<Found*> (context);
                                     // Other services of the type, and removal events, are
                                     // ignored: only an add of this instance counts.
                                     if (error == kDNSServiceErr_NoError && (flags & kDNSServiceFlagsAdd) != 0
                                         && f.instanceName == name)
                                     {
                                         f.domain = domain;
                                         f.browsed = true;
                                     }
                                 },
                                 &found),
               kDNSServiceErr_NoError);
    // Set after starting the browse but before any processing, which is where callbacks run, so
    // the filter sees it in time.
    found.instanceName = instance.toStdString();
    ASSERT_TRUE (browse.processUntil (found.browsed));

    ServiceRef resolve;
    // Resolves in the domain the browse reported.
    ASSERT_EQ (DNSServiceResolve (&resolve.ref, 0, lo, found.instanceName.c_str(), "_vexa_xsv._tcp",
                                  found.domain.c_str(),
                                  [] (DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType error, const char*,
                                      const char* host, uint16_t portBigEndian, uint16_t, const unsigned char*,
                                      void* context) {
                                      auto& f = *static_cast<Found*> (context);
                                      if (error == kDNSServiceErr_NoError)
                                      {
                                          f.hostTarget = host;
                                          // The port arrives in network byte order.
                                          f.port = ntohs (portBigEndian);
                                          f.resolved = true;
                                      }
                                  },
                                  &found),
               kDNSServiceErr_NoError);
    ASSERT_TRUE (resolve.processUntil (found.resolved));
    EXPECT_EQ (found.port, 45678);

    addrinfo hints {};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    // The host target from the resolve must resolve through the system resolver, with the hints
    // limiting it to IPv4.
    ASSERT_EQ (::getaddrinfo (found.hostTarget.c_str(), nullptr, &hints, &result), 0)
        << "host name " << found.hostTarget << " does not resolve";
    char text[INET_ADDRSTRLEN] {};
    ::inet_ntop (AF_INET, &reinterpret_cast<sockaddr_in*> (result->ai_addr)->sin_addr, text, sizeof (text));
    ::freeaddrinfo (result);
    // The first IPv4 address for the host must be the loopback address.
    EXPECT_STREQ (text, "127.0.0.1");
}
