#pragma once

#include "dns/DnsSdFunctions.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Dolby
{
namespace Comms
{

/** Announces a renderer link server by DNS-SD, one registration at a time; the outcome comes back
    on the thread of Run. The interface index confines the announcement (0: all interfaces). */
class ServerPublish
{
public:
    class Impl;

    explicit ServerPublish (std::uint32_t interfaceIndex = 0,
                            const DNS::DnsSdFunctions& functions = DNS::DnsSdFunctions::System());
    virtual ~ServerPublish();

    ServerPublish (const ServerPublish&) = delete;
    ServerPublish& operator= (const ServerPublish&) = delete;

    /** Registers the server's port under the name; while a registration is held, reports failure 1
        at once and changes nothing. */
    void Publish (short port, const std::string& name);

    /** Runs the DNS-SD loop on the calling thread until Stop. */
    void Run();

    /** Withdraws the registration and ends the loop; any thread. */
    void Stop();

    bool IsRunning() const;

    virtual void ReceivePublished (std::string name, std::string type, std::string domain) = 0;
    /** 0 for a name conflict, 1 for any other failure. */
    virtual void ReceivePublishFailed (int code) = 0;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace Comms
} // namespace Dolby
