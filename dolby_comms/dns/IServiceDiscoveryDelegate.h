#pragma once

#include "dns/Service.h"

namespace Dolby
{
namespace DNS
{

/** Told of every resolved service instance, of every one that vanished, and of every failed resolve
    of one still announced, on the pool's thread. */
class IServiceDiscoveryDelegate
{
public:
    virtual void Discovered (Service service) = 0;

    /** A service reported before is no longer to be found at its endpoint: its announcements are
        withdrawn, or it resolved to another endpoint. */
    virtual void Vanished (Service) {}

    /** A resolve of an instance that is still announced failed (the daemon timed it out or
        restarted), or the browse that announced it failed; the service as it last resolved. That
        proves nothing about its endpoint, and the instance is resolved again later. */
    virtual void Unresolved (Service) {}

    virtual ~IServiceDiscoveryDelegate() = default;
};

} // namespace DNS
} // namespace Dolby
