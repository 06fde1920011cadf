/*
 * Registers a service through the given dns_sd functions and wraps the returned request in a
 * ServiceSocket on the pool, so that its replies are read on the pool's thread. RegisterReply
 * turns each reply into a Published or PublishFailed call on the delegate. The publisher itself is
 * the callback context, so it must outlive every registration handle it returns.
 */
#include "dns/ServicePublisher.h"

#include "dns/IServicePublisherDelegate.h"
#include "dns/ServiceSocket.h"

#include <arpa/inet.h>
#include <string>

namespace Dolby
{
namespace DNS
{

using namespace Comms_Logging;

ServicePublisher::ServicePublisher (ServiceSocketPool& socketPool, std::uint32_t index, const DnsSdFunctions& dnsSd)
    : pool (socketPool)
    , interfaceIndex (index)
    , functions (dnsSd)
{
}

void ServicePublisher::SetDelegate (IServicePublisherDelegate* newDelegate)
{
    delegate = newDelegate;
}

std::unique_ptr<IServiceRegistration> ServicePublisher::Publish (Service::Type type, Service::Protocol protocol,
                                                                 short port, const char* name)
{
    const std::string registrationType = Service::RegistrationType (type, protocol);
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType error =
        functions.Register (&ref, 0, interfaceIndex, name, registrationType.c_str(), nullptr, nullptr,
                            htons (static_cast<std::uint16_t> (port)), 0, nullptr, RegisterReply, this);
    if (error != kDNSServiceErr_NoError)
    {
        DOLBY_COMMS_LOG (logger, ERROR) << "publishService failed with error: " << static_cast<int> (error)
                                        << Logger::endl;
        return nullptr;
    }
    DOLBY_COMMS_LOG (logger, DEBUG_LEVEL) << "publishService succeeded!" << Logger::endl;
    // Not deferred: the socket joins the pool's active list under its lock at once and wakes the
    // loop.
    return std::make_unique<ServiceSocket> (pool, functions, ref, false);
}

void DNSSD_API ServicePublisher::RegisterReply (DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error,
                                                const char* name, const char* type, const char* domain, void* context)
{
    auto* publisher = static_cast<ServicePublisher*> (context);
    // No exception may unwind through dns_sd.
    try
    {
        // Without a delegate every reply is dropped, failures included.
        if (publisher->delegate == nullptr)
            return;
        // Null strings from dns_sd reach the delegate as empty strings.
        const std::string nameText = name == nullptr ? "" : name;
        const std::string typeText = type == nullptr ? "" : type;
        const std::string domainText = domain == nullptr ? "" : domain;
        if (error == kDNSServiceErr_NoError)
            publisher->delegate->Published (nameText, typeText, domainText);
        else
            publisher->delegate->PublishFailed (nameText, typeText, domainText,
                                                error == kDNSServiceErr_NameConflict ? NAME_CONFLICT : OTHER);
    }
    catch (const std::exception& failure)
    {
        DOLBY_COMMS_LOG (publisher->logger, ERROR) << "ignoring DNS-SD reply: " << failure.what() << Logger::endl;
    }
}

} // namespace DNS
} // namespace Dolby
