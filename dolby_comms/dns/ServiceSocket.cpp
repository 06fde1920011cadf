/*
 * Ties one DNSServiceRef to the pool. The constructor adds it to the pool only when its socket is
 * valid, Read hands the waiting replies to dns_sd, and the destructor takes it out of the pool and
 * deallocates the ref.
 */
#include "dns/ServiceSocket.h"

#include "dns/ServiceSocketPool.h"

namespace Dolby
{
namespace DNS
{

using namespace Comms_Logging;

ServiceSocket::ServiceSocket (ServiceSocketPool& socketPool, const DnsSdFunctions& dnsSd, DNSServiceRef request,
                              bool deferredRequest)
    : pool (socketPool)
    , functions (dnsSd)
    , ref (request)
    , deferred (deferredRequest)
    , socket (dnsSd.RefSockFD (request))
{
    // A socket that was never added is also never removed, because the destructor checks the same
    // validity.
    if (socket.IsValid())
    {
        AddToPool();
    }
    else
    {
        DOLBY_COMMS_LOG (logger, ERROR) << "DNSServiceRef got invalid socket!" << Logger::endl;
    }
}

ServiceSocket::~ServiceSocket()
{
    if (socket.IsValid())
    {
        RemoveFromPool();
        DOLBY_COMMS_LOG (logger, DEBUG_LEVEL) << "cancelled async operations on the socket." << Logger::endl;
    }
    // The descriptor belongs to the request, which closes it.
    socket.Release();
    // The ref is deallocated even when its socket was invalid.
    functions.RefDeallocate (ref);
}

void ServiceSocket::Read()
{
    // An error is only logged; the socket stays in the pool and is read again on later passes.
    const DNSServiceErrorType error = functions.ProcessResult (ref);
    if (error != kDNSServiceErr_NoError)
    {
        DOLBY_COMMS_LOG (logger, ERROR) << "DNSServiceProcessResult returned error: " << static_cast<int> (error)
                                        << Logger::endl;
    }
}

void ServiceSocket::AddToPool()
{
    pool.Add (this, deferred);
}

void ServiceSocket::RemoveFromPool()
{
    pool.Remove (this, deferred);
}

} // namespace DNS
} // namespace Dolby
