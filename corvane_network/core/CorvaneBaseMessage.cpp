#include "core/CorvaneBaseMessage.h"

namespace corvane::network
{
CorvaneBaseMessage::CorvaneBaseMessage (unsigned char messageType)
{
    type = messageType;
    addAttribute (version);
    addAttribute (type); // the type byte travels a second time; on receipt the second value stays
    addAttribute (sequenceNumber);
    addAttribute (reservedReal);
    addAttribute (reservedWord);
}

CorvaneBaseMessage::~CorvaneBaseMessage() = default;
} // namespace corvane::network
