/*
 * Turns a host name into IPv4 dotted text through getaddrinfo in two ways: every IPv4 entry for a
 * given port and socket type, or the first entry with no service given. When the list lookup
 * fails, the host itself is returned only if it is already an IPv4 address in its canonical text.
 */
#include "transport/AddressInfo.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace corvane::network
{
std::vector<std::string> getAddressInfo (bool datagram, const std::string& host, int port)
{
    std::vector<std::string> result;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = datagram ? SOCK_DGRAM : SOCK_STREAM;
    // With AI_NUMERICSERV the port text is read as a number, and no service name is looked up.
    hints.ai_flags = AI_NUMERICSERV;

    addrinfo* info = nullptr;

    // A success result that holds no entries is treated like a failure, so the fallback below
    // runs.
    if (getaddrinfo (host.c_str(), std::to_string (port).c_str(), &hints, &info) == 0 && info != nullptr)
    {
        for (auto* entry = info; entry != nullptr; entry = entry->ai_next)
        {
            if (entry->ai_family != AF_INET || entry->ai_addr == nullptr)
                continue;

            char text[INET_ADDRSTRLEN] = {};
            const auto* address = reinterpret_cast<const sockaddr_in*> (entry->ai_addr);

            if (inet_ntop (AF_INET, &address->sin_addr, text, sizeof (text)) != nullptr)
                result.emplace_back (text);
        }

        // The result already holds copies of the texts, so the list can be freed before returning.
        freeaddrinfo (info);
        return result;
    }

    // Only the address's own canonical text counts, as the resolver would have given it.
    in_addr parsed{};
    char text[INET_ADDRSTRLEN] = {};

    // The parsed address is printed back and compared with the input, so a text that parses but
    // prints differently gives an empty list.
    if (inet_pton (AF_INET, host.c_str(), &parsed) == 1 &&
        inet_ntop (AF_INET, &parsed, text, sizeof (text)) != nullptr && host == text)
        result.push_back (host);

    return result;
}

juce::String getIpAddressForHost (const juce::String& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* info = nullptr;

    // getaddrinfo rather than gethostbyname: the same answer, and safe to call from any thread.
    if (getaddrinfo (host.toRawUTF8(), nullptr, &hints, &info) != 0 || info == nullptr)
        return {};

    juce::String text;
    char buffer[INET_ADDRSTRLEN] = {};

    // Only the first entry is read. The hints leave the socket type open, but the family is
    // AF_INET, so the cast to sockaddr_in holds.
    if (info->ai_addr != nullptr && inet_ntop (AF_INET, &reinterpret_cast<const sockaddr_in*> (info->ai_addr)->sin_addr,
                                               buffer, sizeof (buffer)) != nullptr)
        text = buffer;

    freeaddrinfo (info);
    return text;
}
} // namespace corvane::network
