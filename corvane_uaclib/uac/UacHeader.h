#pragma once

#include "uac/UacDescriptor.h"

namespace UacLib
{
/** The class-specific audio-control interface header: the release of the audio class and the
    length of the audio-control block. */
class UacHeader : public UacDescriptor
{
public:
    using UacDescriptor::UacDescriptor;

    uint16_t getAdcReleaseNumber() const { return wordAt (3); }
    uint8_t getCategory() const { return byteAt (5); }
    uint16_t getTotalLength() const { return wordAt (6); }
    uint8_t getLatencyControl() const { return (uint8_t) (byteAt (8) & 0x03); }
};
} // namespace UacLib
