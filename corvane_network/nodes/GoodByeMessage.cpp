/*
 * Builds the goodbye message with its one node id attribute; copying, assignment and destruction
 * are the defaults.
 */
#include "nodes/GoodByeMessage.h"

namespace corvane::network
{
GoodByeMessage::GoodByeMessage()
    : CorvaneBaseMessage (messageType)
{
    addAttribute (nodeId);
}

GoodByeMessage::GoodByeMessage (const GoodByeMessage& other) = default;
GoodByeMessage& GoodByeMessage::operator= (const GoodByeMessage& other) = default;
GoodByeMessage::~GoodByeMessage() = default;
} // namespace corvane::network
