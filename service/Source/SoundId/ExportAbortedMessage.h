#pragma once

#include "SoundId/VexaSoundIdBaseMessage.h"

namespace Corvane::VexaSoundId
{
/** SoundID link message 115: reports that the measurement program aborted an export, with its
    reason; it gets no reply. Copies keep the header, the payload and the sender's address and
    connection id. */
class ExportAbortedMessage : public VexaSoundIdBaseMessage
{
public:
    static constexpr unsigned char messageType = 115;

    /** The header of type 115 with every other value 0, and an empty payload field. */
    ExportAbortedMessage()
        : VexaSoundIdBaseMessage (messageType)
    {
        addAttribute (reason);
    }

    juce::String reason;
};
} // namespace Corvane::VexaSoundId
