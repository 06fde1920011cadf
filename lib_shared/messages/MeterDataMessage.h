#pragma once

#include "core/CorvaneBaseMessage.h"

#include <vector>

namespace shared::messages
{
/** One meter frame of a device (type 107): the service node's uid, the device key and one
    element per meter group, in the order of the device's `MtrGrp` trees. */
template <unsigned char messageType> class MeterDataMessage : public corvane::network::CorvaneBaseMessage
{
public:
    MeterDataMessage()
        : CorvaneBaseMessage (messageType)
    {
        addAttribute (nodeUid);
        addAttribute (deviceKey);
        addAttribute (values);
    }

    long long nodeUid = 0;         ///< the `uid` of the service's `Node` tree
    int deviceKey = 0;             ///< the `key` of the `Device` tree
    std::vector<juce::var> values; ///< one list of levels per meter group
};
} // namespace shared::messages
