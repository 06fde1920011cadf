/*
 * Registers the four fields with the base message under type 109, in a fixed order.
 */
#include "messages/SoundIdImportProfileMessage.h"

namespace shared::messages
{
SoundIdImportProfileMessage::SoundIdImportProfileMessage()
    : CorvaneBaseMessage (messageType)
{
    addAttribute (accepted);
    addAttribute (mode);
    addAttribute (profileName);
    addAttribute (profileIndex);
}
} // namespace shared::messages
