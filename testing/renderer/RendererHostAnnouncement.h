#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane::test
{
/** Announces a renderer as a computer of its own on the loopback interface: the host name
    "<label>.local" with an address of 127.0.0.0/8, and a "_dlb-comms-srv._tcp" instance on that
    host and port, both in one entry group of the avahi-daemon's client interface (the dns_sd
    compatibility library cannot publish an address record). A browser that resolves the instance
    then finds the renderer by that host name, as it finds one on another computer, and the host
    name leads to the loopback address. The announcement runs on a poll thread of its own from
    construction and is withdrawn on destruction. Any thread. */
class RendererHostAnnouncement
{
public:
    /** What one announcement holds: the host's address record or not, and the renderer instances
        on the host (any names; the usual one is named after the label). */
    struct Records
    {
        bool address = true;
        std::vector<std::string> instances;
    };

    enum class State
    {
        announcing,
        announced,
        failed
    };

    /** Starts announcing; `label` must be a host-name label (letters, digits, '-', 1 to 63
        characters) and `address` a dotted IPv4 address of 127.0.0.0/8, else std::invalid_argument.
        A daemon that cannot be reached leaves the announcement failed with the reason. */
    RendererHostAnnouncement (const std::string& label, const std::string& address, int port);

    /** Announces only the given records of that host, so that its address and its instances can
        come and go apart, as they can on a network. Instance names are 1 to 63 bytes, else
        std::invalid_argument. */
    RendererHostAnnouncement (const std::string& label, const std::string& address, int port, Records records);
    ~RendererHostAnnouncement();

    State state() const;

    /** Why the announcement failed ("" while it has not). */
    std::string failure() const;

    /** The host name announced: the label and ".local". */
    const std::string& hostName() const noexcept { return host; }

    /** Whether a text is a host-name label the announcement takes. */
    static bool isHostLabel (const std::string& text);

    /** Whether a text is a dotted IPv4 address of 127.0.0.0/8. */
    static bool isLoopbackAddress (const std::string& text);

private:
    struct Avahi;

    void fail (const std::string& reason);
    void announced();

    const std::string host;
    mutable std::mutex mutex;
    State current = State::announcing;
    std::string reason;
    std::unique_ptr<Avahi> avahi;
};
} // namespace corvane::test
