#pragma once

#include "SoundId/VexaSoundIdBaseMessage.h"

namespace Corvane::VexaSoundId
{
/** SoundID link message 111: asks for the master volume and the speaker trims (the request's text
    is not read); the reply carries them as JSON, or an empty text. Copies keep the header, the
    payload and the sender's address and connection id. */
class SpeakerGainMessage : public VexaSoundIdBaseMessage
{
public:
    static constexpr unsigned char messageType = 111;

    /** The header of type 111 with every other value 0, and an empty payload field. */
    SpeakerGainMessage()
        : VexaSoundIdBaseMessage (messageType)
    {
        addAttribute (speakerGainJson);
    }

    juce::String speakerGainJson;
};
} // namespace Corvane::VexaSoundId
