#pragma once

#include <cstdint>

namespace Corvane::VexaSoundId
{
/** The status word of every SoundID link reply. */
enum Status : std::uint32_t
{
    done = 0,                 ///< carried out, or passed on to the control clients
    noDevice = 1,             ///< neither a flagship nor a compact device is present
    noControlApplication = 2, ///< no control client is connected (or could be started)
    profileRejected = 3,      ///< the received profile cannot be imported
    declined = 4              ///< the user declined the import in the control client
};
} // namespace Corvane::VexaSoundId
