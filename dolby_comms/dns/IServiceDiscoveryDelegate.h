#pragma once

#include "dns/Service.h"

namespace Dolby
{
namespace DNS
{

/** Told of every resolved service instance, of every one that vanished, of every failed resolve of
    one still announced and of every check of one no longer announced, on the pool's thread. */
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

    /** An instance that the browse announced before it failed, and that the browse started again
        has not announced within its grace; called then and after each failed resolve of it since,
        in place of Unresolved, with the service as it last resolved. The delegate that finds it
        gone calls the browse's Forget, which ends its resolves. */
    virtual void Unannounced (Service) {}

    virtual ~IServiceDiscoveryDelegate() = default;
};

} // namespace DNS
} // namespace Dolby
