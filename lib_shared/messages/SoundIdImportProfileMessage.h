#pragma once

#include "core/CorvaneBaseMessage.h"

namespace shared::messages
{
/** The profile-import relay (type 109): the service names the received profile; the client
    answers accepted (0 declines), mode (0 new profile, 1 overwrite) and the profile index. */
class SoundIdImportProfileMessage : public corvane::network::CorvaneBaseMessage
{
public:
    static constexpr unsigned char messageType = 109;

    SoundIdImportProfileMessage();

    int accepted = 0;
    int mode = 0;
    juce::String profileName;
    int profileIndex = 0;
};
} // namespace shared::messages
