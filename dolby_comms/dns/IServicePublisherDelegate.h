#pragma once

#include "dns/ServicePublisher.h"

#include <string>

namespace Dolby
{
namespace DNS
{

/** Told how a registration ended up, on the pool's thread. */
class IServicePublisherDelegate
{
public:
    virtual void Published (const std::string& name, const std::string& type, const std::string& domain) = 0;
    virtual void PublishFailed (const std::string& name, const std::string& type, const std::string& domain,
                                ServicePublisher::Error error) = 0;
    virtual ~IServicePublisherDelegate() = default;
};

} // namespace DNS
} // namespace Dolby
