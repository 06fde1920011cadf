/*
 * Registers the single answer field with the base message under type 108.
 */
#include "messages/SoundIdMeasureMessage.h"

namespace shared::messages
{
SoundIdMeasureMessage::SoundIdMeasureMessage()
    : CorvaneBaseMessage (messageType)
{
    addAttribute (answer);
}
} // namespace shared::messages
