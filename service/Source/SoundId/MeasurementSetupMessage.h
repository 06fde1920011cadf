#pragma once

#include "SoundId/VexaSoundIdBaseMessage.h"

namespace Corvane::VexaSoundId
{
/** SoundID link message 110: asks the service to prepare a measurement (the request's value is not
    read); the reply carries 0, or later the control client's answer (1 accepted, 0 declined).
    Copies keep the header, the payload and the sender's address and connection id. */
class MeasurementSetupMessage : public VexaSoundIdBaseMessage
{
public:
    static constexpr unsigned char messageType = 110;

    /** The header of type 110 with every other value 0, and an empty payload field. */
    MeasurementSetupMessage()
        : VexaSoundIdBaseMessage (messageType)
    {
        addAttribute (value);
    }

    std::uint32_t value = 0;
};
} // namespace Corvane::VexaSoundId
