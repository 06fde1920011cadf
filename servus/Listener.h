#pragma once

#include <string>

namespace servus
{
/** Receives reports of service instances that appear and disappear while browsing. Called on the
    thread that runs Servus::browse. */
class Listener
{
public:
    virtual ~Listener() = default;

    /** A new instance was found (and, over dns_sd, resolved). */
    virtual void instanceAdded (const std::string& instance) = 0;

    /** A previously reported instance went away. */
    virtual void instanceRemoved (const std::string& instance) = 0;
};
} // namespace servus
