#pragma once

#include "core/BaseMessage.h"

#include <cstdint>

namespace Corvane::VexaSoundId
{
/** The 26-byte header of every SoundID link message: type, version, type again, sequence, a
    reserved double, the reply status and a reserved word, all big-endian. The first 22 bytes
    have the main peer link's header layout; this link reads nothing of the header but the type,
    and fills only the status. Derived classes add their one payload field after the header. */
class VexaSoundIdBaseMessage : public corvane::network::BaseMessage
{
public:
    /** Size of the header on the wire. */
    static constexpr size_t headerSize = 26;

    /** Builds the header for the given type with every other header value 0. */
    explicit VexaSoundIdBaseMessage (unsigned char messageType);
    ~VexaSoundIdBaseMessage() override;

    std::uint32_t version = 0;      ///< 0 in everything the service sends; not read
    std::uint32_t sequence = 0;     ///< 0 in everything the service sends; not read
    double reservedValue = 0.0;     ///< always 0.0; not read
    std::uint32_t status = 0;       ///< the reply status (see Status); 0 in requests and not read there
    std::uint32_t reservedWord = 0; ///< always 0; not read

protected:
    VexaSoundIdBaseMessage (const VexaSoundIdBaseMessage&) = default;
    VexaSoundIdBaseMessage& operator= (const VexaSoundIdBaseMessage&) = default;
};
} // namespace Corvane::VexaSoundId
