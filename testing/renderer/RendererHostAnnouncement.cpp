/*
 * Implements the loopback host announcement on the avahi client library. The constructor validates
 * its arguments, then the nested Avahi part creates a threaded poll and a client. Once the client
 * reports running, Avahi fills one entry group with an optional address record and the service
 * instances and commits it. Callbacks on the poll thread report back through fail and announced,
 * which change the owner's state under its mutex. Destroying the owner frees the client with the
 * poll stopped, withdrawing the group.
 */
#include "testing/renderer/RendererHostAnnouncement.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <stdexcept>
#include <utility>

namespace corvane::test
{
namespace
{
/** The service type the renderer link's discovery browses. */
constexpr const char* serviceType = "_dlb-comms-srv._tcp";
} // namespace

/** The daemon's client, its poll thread and the entry group, with the callbacks that fill the
    group once the client runs and report what became of it. */
struct RendererHostAnnouncement::Avahi
{
    Avahi (RendererHostAnnouncement& ownerToTell, const std::string& hostLabel, const std::string& hostAddress,
           int hostPort, Records announced)
        : owner (ownerToTell)
        , label (hostLabel)
        , address (hostAddress)
        , port (hostPort)
        , records (std::move (announced))
    {
    }

    ~Avahi()
    {
        // The client is freed with the poll thread stopped, so no callback runs while it goes; its
        // entry group, and so the announcement, goes with it.
        if (poll != nullptr)
            avahi_threaded_poll_stop (poll);

        if (client != nullptr)
            avahi_client_free (client);

        // The poll is freed last, after the client that depends on it.
        if (poll != nullptr)
            avahi_threaded_poll_free (poll);
    }

    // Problems here are recorded through fail rather than thrown, so construction completes even
    // when no daemon answers.
    void start()
    {
        poll = avahi_threaded_poll_new();

        if (poll == nullptr)
        {
            owner.fail ("no avahi poll");
            return;
        }

        int error = 0;
        // clientChanged gets this object as its context, so it must outlive the client; the
        // destructor frees the client before the object goes.
        client = avahi_client_new (avahi_threaded_poll_get (poll), AvahiClientFlags (0), clientChanged, this, &error);

        if (client == nullptr)
        {
            owner.fail (std::string ("the avahi-daemon cannot be reached: ") + avahi_strerror (error));
            return;
        }

        if (avahi_threaded_poll_start (poll) != 0)
            owner.fail ("the avahi poll thread did not start");
    }

    static void clientChanged (AvahiClient* changed, AvahiClientState state, void* context)
    {
        auto& self = *static_cast<Avahi*> (context);

        // The group check makes announce run once per client, even if running is reported again.
        if (state == AVAHI_CLIENT_S_RUNNING && self.group == nullptr)
            self.announce (changed);
        else if (state == AVAHI_CLIENT_FAILURE)
            self.owner.fail (std::string ("the avahi client failed: ") + avahi_strerror (avahi_client_errno (changed)));
    }

    static void groupChanged (AvahiEntryGroup* changed, AvahiEntryGroupState state, void* context)
    {
        auto& self = *static_cast<Avahi*> (context);

        // A collision or failure only records the reason; nothing is renamed or retried.
        if (state == AVAHI_ENTRY_GROUP_ESTABLISHED)
            self.owner.announced();
        else if (state == AVAHI_ENTRY_GROUP_COLLISION)
            self.owner.fail ("another announcement holds the name " + self.label);
        else if (state == AVAHI_ENTRY_GROUP_FAILURE)
            self.owner.fail (std::string ("the announcement failed: ") +
                             avahi_strerror (avahi_client_errno (avahi_entry_group_get_client (changed))));
    }

    /** Runs on the poll thread, or within avahi_client_new. */
    void announce (AvahiClient* running)
    {
        // groupChanged gets this object as its context, like the client callback.
        group = avahi_entry_group_new (running, groupChanged, this);

        if (group == nullptr)
        {
            owner.fail (std::string ("no entry group: ") + avahi_strerror (avahi_client_errno (running)));
            return;
        }

        // Every record is bound to the interface named lo and to IPv4 only.
        const auto loopback = (AvahiIfIndex)::if_nametoindex ("lo");
        const auto host = label + ".local";
        AvahiAddress parsed{};
        // The owner's constructor has already checked the address, so the parse result is not
        // checked here.
        avahi_address_parse (address.c_str(), AVAHI_PROTO_INET, &parsed);

        // No reverse record: the loopback address's own belongs to the computer.
        int result = records.address ? avahi_entry_group_add_address (group, loopback, AVAHI_PROTO_INET,
                                                                      AVAHI_PUBLISH_NO_REVERSE, host.c_str(), &parsed)
                                     : 0;

        // After the first negative result the remaining instances are skipped, and that error
        // reaches the refusal below.
        for (const auto& instance : records.instances)
            if (result >= 0)
                result = avahi_entry_group_add_service (group, loopback, AVAHI_PROTO_INET, AvahiPublishFlags (0),
                                                        instance.c_str(), serviceType, nullptr, host.c_str(),
                                                        (uint16_t) port, nullptr);

        // The group is committed only when every add succeeded; establishment is then reported
        // later to groupChanged.
        if (result >= 0)
            result = avahi_entry_group_commit (group);

        if (result < 0)
            owner.fail (std::string ("the announcement was refused: ") + avahi_strerror (result));
    }

    RendererHostAnnouncement& owner;
    const std::string label;
    const std::string address;
    const int port;
    const Records records;
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiEntryGroup* group = nullptr;
};

// The short form announces the address record and one instance named after the label.
RendererHostAnnouncement::RendererHostAnnouncement (const std::string& label, const std::string& address, int port)
    : RendererHostAnnouncement (label, address, port, Records{true, {label}})
{
}

RendererHostAnnouncement::RendererHostAnnouncement (const std::string& label, const std::string& address, int port,
                                                    Records records)
    : host (label + ".local")
{
    // Instances are checked first, then label, address and port; the first bad one throws before
    // any avahi object exists.
    for (const auto& instance : records.instances)
        if (instance.empty() || instance.size() > 63)
            throw std::invalid_argument ("not an instance name: " + instance);

    if (!isHostLabel (label))
        throw std::invalid_argument ("not a host-name label: " + label);

    if (!isLoopbackAddress (address))
        throw std::invalid_argument ("not a loopback address: " + address);

    if (port < 1 || port > 65535)
        throw std::invalid_argument ("not a port: " + std::to_string (port));

    // Avahi is created only after validation. From start on, callbacks may call fail or announced
    // from the poll thread.
    avahi = std::make_unique<Avahi> (*this, label, address, port, std::move (records));
    avahi->start();
}

RendererHostAnnouncement::~RendererHostAnnouncement()
{
    // Frees the Avahi part, stopping its poll thread, while the mutex and state that its callbacks
    // report to still exist.
    avahi.reset();
}

RendererHostAnnouncement::State RendererHostAnnouncement::state() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return current;
}

std::string RendererHostAnnouncement::failure() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return reason;
}

void RendererHostAnnouncement::fail (const std::string& why)
{
    std::lock_guard<std::mutex> lock (mutex);

    // The first failure wins; later reasons, e.g. a client failure after a collision, are dropped.
    if (current == State::failed)
        return;

    current = State::failed;
    reason = why;
}

void RendererHostAnnouncement::announced()
{
    std::lock_guard<std::mutex> lock (mutex);

    // An establishment reported after a failure leaves the state failed.
    if (current == State::announcing)
        current = State::announced;
}

bool RendererHostAnnouncement::isHostLabel (const std::string& text)
{
    // For example, "renderer-2" passes, while "-x", "x-", "a.b" and an empty text fail.
    if (text.empty() || text.size() > 63 || text.front() == '-' || text.back() == '-')
        return false;

    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return false;

    return true;
}

bool RendererHostAnnouncement::isLoopbackAddress (const std::string& text)
{
    in_addr parsed{};
    return ::inet_pton (AF_INET, text.c_str(), &parsed) == 1 && (ntohl (parsed.s_addr) >> 24) == 127;
}
} // namespace corvane::test
