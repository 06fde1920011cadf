#pragma once

#include "connection/Address.h"
#include "connection/Buffer.h"
#include "connection/Endpoint.h"
#include "connection/Socket.h"

#include <memory>

namespace Dolby
{
namespace Comms_Connection
{

/** A TCP server loop on the caller's thread: accepts connections, hands their bytes to ReceiveFrom
    and wakes on Stop or WakeUp from any thread. One client whose bytes raise an error is dropped
    with an ERROR line; the others keep being served. */
class Server
{
public:
    /** How long a send to one client may block before that client is dropped. */
    static constexpr unsigned sendTimeoutMs = 2000;

    Server();
    virtual ~Server();

    Server (const Server&) = delete;
    Server& operator= (const Server&) = delete;

    /** Listens on the port (0: one of the system's choosing) and serves until Stop. Failures to
        listen and accept errors leave with their exception. */
    void Run (int port);

    /** Ends the loop at its next pass; any thread. */
    void Stop();

    /** Calls HandleWakeUp on the loop's thread; any thread. */
    void WakeUp();

    /** Waits at most 500 ms for the loop to run; answers whether it does. */
    bool WaitUntilRunning();

    /** The port the listen socket is bound to, 0 when not listening. */
    int GetBoundPort() const;

    /** Sends all bytes to the client; a client that cannot take them within the send time-out is
        logged at ERROR and shut down, so the loop drops it. */
    void SendTo (Endpoint& endpoint, const Buffer& data);
    void SendToAll (const Buffer& data);
    void SendToAllExcept (Endpoint& endpoint, const Buffer& data);

    virtual void ServerStarted() {}
    virtual std::unique_ptr<Endpoint> CreateEndpoint (Socket&& socket, const Address& remote);
    /** The connection is being dropped; the endpoint is deleted after the call. */
    virtual void DestroyEndpoint (std::unique_ptr<Endpoint>&&) {}
    /** Bytes from a client; false drops the connection. */
    virtual bool ReceiveFrom (Endpoint& endpoint, const Buffer& data) = 0;
    virtual void HandleWakeUp() {}

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Comms_Connection
} // namespace Dolby
