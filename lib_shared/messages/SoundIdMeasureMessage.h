#pragma once

#include "core/CorvaneBaseMessage.h"

namespace shared::messages
{
/** The measurement-mode relay (type 108): 0 from the service; the client's answer is 1 when the
    user accepted measurement mode, 0 when declined. */
class SoundIdMeasureMessage : public corvane::network::CorvaneBaseMessage
{
public:
    static constexpr unsigned char messageType = 108;

    SoundIdMeasureMessage();

    int answer = 0;
};
} // namespace shared::messages
