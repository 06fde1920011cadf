/*
 * Ties a ServerPublish to the DNS-SD publisher: the pool runs the loop, the publisher registers on
 * it and reports back to this Impl as its delegate, and the mutex guards the one registration that
 * Publish, Stop and the destructor share.
 */
#pragma once

#include "comms/ServerPublish.h"
#include "dns/IServicePublisherDelegate.h"
#include "dns/IServiceRegistration.h"
#include "dns/ServicePublisher.h"
#include "dns/ServiceSocketPool.h"

#include <memory>
#include <mutex>

namespace Dolby
{
namespace Comms
{

/** The pool, the publisher and the current registration of a ServerPublish. */
class ServerPublish::Impl : public DNS::IServicePublisherDelegate
{
public:
    Impl (ServerPublish& owner, std::uint32_t interfaceIndex, const DNS::DnsSdFunctions& functions);
    ~Impl() override;

    void Publish (short port, const std::string& name);
    void Stop();

    void Published (const std::string& name, const std::string& type, const std::string& domain) override;
    void PublishFailed (const std::string& name, const std::string& type, const std::string& domain,
                        DNS::ServicePublisher::Error error) override;

    DNS::ServiceSocketPool pool;

private:
    ServerPublish& owner;
    // Declared after pool, so it is built once the pool it is given exists.
    DNS::ServicePublisher publisher;
    std::mutex mutex;
    std::unique_ptr<DNS::IServiceRegistration> registration;
};

} // namespace Comms
} // namespace Dolby
