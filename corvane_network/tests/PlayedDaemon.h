#pragma once

// A test that plays the client's zeroconf daemon through the in-process dns_sd: the records a
// server registers, and reporting a server to the browse that runs.

#include "servus/dnssd/DnsSdFunctions.h"
#include "testing/MessagePump.h"
#include "testing/dnssd/FakeDnsSd.h"

#include <functional>
#include <initializer_list>
#include <string>

namespace corvane::network::test
{
inline const std::string serviceType = "_vexa_xsv._tcp";

inline const servus::dnssd::DnsSdFunctions& fakeDnsSd()
{
    return FakeDnsSd::functions<servus::dnssd::DnsSdFunctions>();
}

/** A TXT record in its wire form: each item after its length. */
inline std::string txtOf (std::initializer_list<std::string> items)
{
    std::string text;
    for (const auto& item : items)
        text += static_cast<char> (item.size()) + item;
    return text;
}

inline const std::string firstStart = "2026-01-01T10:00:00.000+00:00";

/** The records a server registers. */
inline std::string serverRecords (const std::string& id, const std::string& crDate = firstStart)
{
    return txtOf ({"crDate=" + crDate, "id=" + id, "type=Server"});
}

/** The browse that runs reports the instance; every resolve of it is answered, at the host and
    port with the records, until done() holds (a resolve answered too late is asked again). */
inline bool announce (FakeDnsSd& fake, const std::string& instance, const std::string& host, int port,
                      const std::string& records, const std::function<bool()>& done)
{
    fake.browseReply (instance, serviceType + ".", "local.");
    int answered = 0;
    return corvane::test::pumpUntil (
        [&]
        {
            if (const auto asked = fake.resolvesOf (instance); asked > answered)
            {
                answered = asked;
                fake.resolveReply (instance, instance + "." + serviceType + ".local.", host, port, 0, records);
            }
            return done();
        });
}
} // namespace corvane::network::test
