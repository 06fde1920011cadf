#pragma once

#include "comms/Item.h"
#include "comms/ServerDelegate.h"

#include <memory>

namespace Dolby
{
namespace Comms
{

/** A renderer link server with the process-wide item factory: the application sets a delegate and
    fills the cache, then runs the loop on a thread of its own. */
class Server
{
public:
    class Impl;

    Server();
    virtual ~Server();

    Server (const Server&) = delete;
    Server& operator= (const Server&) = delete;

    /** Serves on the port (0: one of the system's choosing) until Stop. */
    void Run (int port);
    bool WaitUntilRunning();
    void Stop();
    void WakeUp();
    /** The listening port, 0 when not listening. */
    int GetBoundPort() const;
    void SetDelegate (std::unique_ptr<ServerDelegate>&& delegate);
    void WriteToCache (std::unique_ptr<Item>&& item);

private:
    std::unique_ptr<Impl> impl;
};

} // namespace Comms
} // namespace Dolby
