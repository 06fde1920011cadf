#pragma once

#include <string>

namespace Dolby
{
namespace Comms
{

/** The version of this library; HELLO carries major and minor. */
class Version
{
public:
    static unsigned GetMajor() { return 3; }
    static unsigned GetMinor() { return 1; }
    static unsigned GetPatch() { return 0; }
    static std::string GetRevision() { return "5861794"; }

    /** "v3.1.0--5861794". */
    static std::string GetString();
};

} // namespace Comms
} // namespace Dolby
