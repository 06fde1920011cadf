/*
 * Joins major, minor and patch with dots after a v, then two dashes and the revision.
 */
#include "comms/Version.h"

namespace Dolby
{
namespace Comms
{

std::string Version::GetString()
{
    return "v" + std::to_string (GetMajor()) + "." + std::to_string (GetMinor()) + "." + std::to_string (GetPatch()) +
           "--" + GetRevision();
}

} // namespace Comms
} // namespace Dolby
