#pragma once

#include "SoundId/VexaSoundIdBaseMessage.h"

namespace Corvane::VexaSoundId
{
/** SoundID link message 112: brings a SoundID profile as JSON text; the reply carries an empty
    text. Copies keep the header, the payload and the sender's address and connection id. */
class ProfileMessage : public VexaSoundIdBaseMessage
{
public:
    static constexpr unsigned char messageType = 112;

    /** The header of type 112 with every other value 0, and an empty payload field. */
    ProfileMessage()
        : VexaSoundIdBaseMessage (messageType)
    {
        addAttribute (profileJson);
    }

    juce::String profileJson;
};
} // namespace Corvane::VexaSoundId
