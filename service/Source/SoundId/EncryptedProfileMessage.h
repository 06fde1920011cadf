#pragma once

#include "SoundId/VexaSoundIdBaseMessage.h"

namespace Corvane::VexaSoundId
{
/** SoundID link message 113: brings an encrypted SoundID profile; the reply carries no bytes.
    Copies keep the header, the payload and the sender's address and connection id. */
class EncryptedProfileMessage : public VexaSoundIdBaseMessage
{
public:
    static constexpr unsigned char messageType = 113;

    /** The header of type 113 with every other value 0, and an empty payload field. */
    EncryptedProfileMessage()
        : VexaSoundIdBaseMessage (messageType)
    {
        addAttribute (encryptedProfile);
    }

    juce::MemoryBlock encryptedProfile;
};
} // namespace Corvane::VexaSoundId
