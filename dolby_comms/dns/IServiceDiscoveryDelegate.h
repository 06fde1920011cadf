#pragma once

#include "dns/Service.h"

namespace Dolby
{
namespace DNS
{

/** Told of every resolved service instance and of every one that vanished, on the pool's thread. */
class IServiceDiscoveryDelegate
{
public:
    virtual void Discovered (Service service) = 0;

    /** A service reported before is no longer to be found at its endpoint: its announcements are
        withdrawn, its resolve failed, or it resolved to another endpoint. */
    virtual void Vanished (Service) {}

    virtual ~IServiceDiscoveryDelegate() = default;
};

} // namespace DNS
} // namespace Dolby
