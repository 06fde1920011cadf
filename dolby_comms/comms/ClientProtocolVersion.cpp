/*
 * Keeps the process-wide client protocol version behind one mutex, in a static created on first
 * use. Current copies it under the lock, Override replaces it, and Revert sets (1, 0) again.
 */
#include "comms/ClientProtocolVersion.h"

#include <mutex>

namespace Dolby
{
namespace Comms
{

namespace
{
struct SharedVersion
{
    std::mutex mutex;
    ClientProtocolVersion version;
};

SharedVersion& shared()
{
    static SharedVersion instance;
    return instance;
}
} // namespace

ClientProtocolVersion ClientProtocolVersion::Current()
{
    std::lock_guard<std::mutex> lock (shared().mutex);
    return shared().version;
}

void OverrideClientProtocolVersion (unsigned majorVersion, unsigned minorVersion)
{
    std::lock_guard<std::mutex> lock (shared().mutex);
    shared().version = {majorVersion, minorVersion};
}

void RevertClientProtocolVersion()
{
    OverrideClientProtocolVersion (1, 0);
}

} // namespace Comms
} // namespace Dolby
