#pragma once

#include "SoundId/VexaSoundIdBaseMessage.h"

namespace Corvane::VexaSoundId
{
/** SoundID link message 114: asks for the connected devices (the request's text is not read); the
    reply carries them as JSON. Copies keep the header, the payload and the sender's address and
    connection id. */
class ConnectedDevicesMessage : public VexaSoundIdBaseMessage
{
public:
    static constexpr unsigned char messageType = 114;

    /** The header of type 114 with every other value 0, and an empty payload field. */
    ConnectedDevicesMessage()
        : VexaSoundIdBaseMessage (messageType)
    {
        addAttribute (connectedDevicesJson);
    }

    juce::String connectedDevicesJson;
};
} // namespace Corvane::VexaSoundId
