#pragma once

#include "core/CorvaneBaseMessage.h"

namespace shared::messages
{
/** A tree snapshot or change message (types 102 to 105): the common header and one byte block,
    a tree in binary form (102, 104) or change records (103, 105). */
template <unsigned char messageType> class ValueTreeMessage : public corvane::network::CorvaneBaseMessage
{
public:
    ValueTreeMessage()
        : CorvaneBaseMessage (messageType)
    {
        addAttribute (data);
    }

    /** The tree's binary form or the change records. */
    juce::MemoryBlock data;
};
} // namespace shared::messages
