#pragma once

#include "comms/Address.h"

#include <memory>

namespace Dolby
{
namespace Comms
{

/** The renderer endpoint that the user's programs share: one stored address, set by any of them and
    reported to all that run the registry. Run, Stop and SetAddress forward to the platform's registry,
    created on first use; its reports come back through ReceiveUpdatedAddress, on the thread of Run.
    A registry that is destroyed must not be running. */
class ServerRegistry
{
public:
    ServerRegistry();
    virtual ~ServerRegistry();

    ServerRegistry (const ServerRegistry&) = delete;
    ServerRegistry& operator= (const ServerRegistry&) = delete;

    /** A new stored address, or the empty address when the stored one is gone or cannot be parsed. An
        unchanged address is not reported. */
    virtual void ReceiveUpdatedAddress (const Address& address) = 0;

    /** Reports the stored address, then every change, on the calling thread until Stop. */
    void Run();

    /** Ends the running Run, or the next one to start; any thread. */
    void Stop();

    /** Stores the address for every program of the user; nothing happens when it is already stored.
        An address that would not read back (no host, a port outside 1 to 65535) is refused with
        std::invalid_argument. */
    void SetAddress (const Address& address);

private:
    class Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Comms
} // namespace Dolby
