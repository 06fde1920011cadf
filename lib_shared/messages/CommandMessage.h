#pragma once

#include "core/CorvaneBaseMessage.h"

namespace shared::messages
{
/** A device command (type 106): command id, device key (-1 for the service's own commands) and
    one variant argument, as a rule an array. */
template <unsigned char messageType> class CommandMessage : public corvane::network::CorvaneBaseMessage
{
public:
    CommandMessage()
        : CorvaneBaseMessage (messageType)
    {
        addAttribute (commandId);
        addAttribute (deviceKey);
        addAttribute (value);
    }

    int commandId = 0; ///< the command's number in the device's command list
    int deviceKey = 0; ///< the `key` of the target `Device` tree
    juce::var value;   ///< the command's argument
};
} // namespace shared::messages
