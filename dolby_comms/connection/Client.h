#pragma once

#include "connection/Address.h"
#include "connection/Buffer.h"

#include <memory>

namespace Dolby
{
namespace Comms_Connection
{

/** One outgoing TCP connection driven by a run loop on a thread of the owner's. The subclass gets
    Connected, ConnectFailed, Disconnected and ReceiveData on that thread; every other operation may
    be called from any thread. */
class Client
{
public:
    enum ConnectionState
    {
        IDLE = 0,
        DISCONNECTING = 1,
        CONNECTED = 2,
        CONNECTING = 3,
        TERMINATED = 4,
        TERMINATING = 5
    };

    /** Outcome of a connect attempt. This layer produces 0, 2 (the address does not resolve) and 3
        (any other failure). */
    enum ConnectResult : unsigned
    {
        CONNECT_OK = 0,
        CONNECT_INVALID_STATE = 1,
        CONNECT_INVALID_ADDRESS = 2,
        CONNECT_FAILED = 3,
        CONNECT_TIMED_OUT = 4
    };

    /** A send that cannot go on for this long closes the connection. */
    static constexpr unsigned sendTimeoutMs = 2000;

    Client();
    virtual ~Client();

    Client (const Client&) = delete;
    Client& operator= (const Client&) = delete;

    /** Starts a connection attempt; ignored unless idle. The outcome arrives as Connected or
        ConnectFailed. */
    void Connect (const Address& address, unsigned timeoutMs);

    /** The run loop; returns after Terminate. */
    void Run();

    /** Ends the connection, giving the protocol above the chance to say goodbye and the peer 500 ms
        to close; returns without waiting for Disconnected. */
    void Disconnect();

    /** Ends any connection at once and makes Run return; blocks until it has. */
    void Terminate();

    /** Sends the whole buffer, serialised with other senders. A send that fails or stalls for
        sendTimeoutMs closes the connection; data sent while not connected is dropped. */
    void Send (const Buffer& data);

    bool IsConnected() const;
    Address GetAddress() const;

    void WaitWhileConnecting();
    void WaitWhileDisconnecting();
    /** Waits at most ms while a disconnect is under way; answers whether it has ended. */
    bool WaitWhileDisconnecting (unsigned ms);
    bool WaitWhileConnected (unsigned ms);
    bool WaitUntilConnected (unsigned ms);

    /** Waits at most ms until no connection is up, being set up or being ended; answers whether so. */
    bool WaitUntilIdle (unsigned ms);

    /** Closes the connection from this side without a goodbye, as after a failed handshake; the run
        loop then reports Disconnected(false). */
    void CloseConnection();

    virtual void Connected() = 0;
    virtual void ConnectFailed (ConnectResult result) = 0;
    virtual void Disconnected (bool unexpected) = 0;
    virtual void ReceiveData (const Buffer& data) = 0;

    /** Lets the protocol above say goodbye; true when the peer answers by closing. */
    virtual bool SendDisconnectRequest();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Comms_Connection
} // namespace Dolby
