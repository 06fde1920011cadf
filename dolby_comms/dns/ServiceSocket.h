#pragma once

#include "connection/Socket.h"
#include "dns/DnsSdFunctions.h"
#include "dns/IServiceRegistration.h"
#include "logging/Logger.h"

namespace Dolby
{
namespace DNS
{

class ServiceSocketPool;

/** One DNS-SD request and its socket, watched by the pool; Read runs the request's callbacks.
    A deferred socket is one created inside a callback on the pool's thread: it joins and leaves the
    pool between passes. Destroying it ends the request. */
class ServiceSocket : public IServiceRegistration
{
public:
    ServiceSocket (ServiceSocketPool& pool, const DnsSdFunctions& functions, DNSServiceRef ref, bool deferred);
    ~ServiceSocket() override;

    ServiceSocket (const ServiceSocket&) = delete;
    ServiceSocket& operator= (const ServiceSocket&) = delete;

    int GetFileDescriptor() const { return socket.GetFileDescriptor(); }
    DNSServiceRef GetRef() const { return ref; }

    /** Processes the replies waiting on the socket, which runs the request's callbacks. */
    void Read();

    void AddToPool();
    void RemoveFromPool();

private:
    ServiceSocketPool& pool;
    const DnsSdFunctions& functions;
    DNSServiceRef ref;
    bool deferred;
    Comms_Connection::Socket socket;
    Comms_Logging::Logger logger{"comms_mdns"};
};

} // namespace DNS
} // namespace Dolby
