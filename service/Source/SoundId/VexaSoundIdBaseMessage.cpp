#include "SoundId/VexaSoundIdBaseMessage.h"

namespace Corvane::VexaSoundId
{
VexaSoundIdBaseMessage::VexaSoundIdBaseMessage (unsigned char messageType)
{
    type = messageType;
    addAttribute (version);
    addAttribute (type); // the type byte travels a second time; on receipt the second value stays
    addAttribute (sequence);
    addAttribute (reservedValue);
    addAttribute (status);
    addAttribute (reservedWord);
}

VexaSoundIdBaseMessage::~VexaSoundIdBaseMessage() = default;
} // namespace Corvane::VexaSoundId
