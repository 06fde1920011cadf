#pragma once

#include "dns/Service.h"

namespace Dolby
{
namespace DNS
{

/** Told of every resolved service instance, on the pool's thread. */
class IServiceDiscoveryDelegate
{
public:
    virtual void Discovered (Service service) = 0;
    virtual ~IServiceDiscoveryDelegate() = default;
};

} // namespace DNS
} // namespace Dolby
