#pragma once

namespace Dolby
{
namespace DNS
{

/** An outstanding DNS-SD request; destroying the handle ends the request. */
class IServiceRegistration
{
public:
    virtual ~IServiceRegistration() = default;
};

} // namespace DNS
} // namespace Dolby
