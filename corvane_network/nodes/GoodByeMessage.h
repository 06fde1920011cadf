#pragma once

#include "core/CorvaneBaseMessage.h"

#include <cstdint>

namespace corvane::network
{
/** Message 101: a node says it is going away. */
class GoodByeMessage : public CorvaneBaseMessage
{
public:
    /** The message type byte. */
    static constexpr unsigned char messageType = 101;

    GoodByeMessage();
    GoodByeMessage (const GoodByeMessage& other);
    GoodByeMessage& operator= (const GoodByeMessage& other);
    ~GoodByeMessage() override;

    std::uint64_t nodeId = 0; ///< the sender's node id

private:
    JUCE_LEAK_DETECTOR (GoodByeMessage)
};
} // namespace corvane::network
