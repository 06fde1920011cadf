#pragma once

#include "usb/ReturnStatus.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace corvane::test
{
/** One request a simulated device received, as the journal keeps it, with decoders for the
    audio-class layout (wValue = selector << 8 | channel, wIndex = unit id << 8). */
struct SimulatedUacRequest
{
    uint8_t bmRequestType = 0;
    uint8_t bRequest = 0;
    uint16_t wValue = 0;
    uint16_t wIndex = 0;
    uint16_t wLength = 0;

    /** The bytes sent (SET) or returned (GET). */
    std::vector<uint8_t> data;

    UacLib::ReturnStatus status = UacLib::ReturnStatus::success;
    unsigned int lenDone = 0;

    /** Whether it ran on JUCE's message thread (requests through the handle must not). */
    bool onMessageThread = false;

    /** When the request reached the device, in microseconds of the system's monotonic clock
        (CLOCK_MONOTONIC, as juce::Time::getHighResolutionTicks() reads it on Linux), so stamps
        compare across processes. */
    juce::int64 receivedMicros = 0;

    bool isGet() const { return (bmRequestType & 0x80) != 0; }
    bool isClassInterfaceRequest() const { return (bmRequestType & 0x7F) == 0x21; }
    bool isStringDescriptorRequest() const { return bmRequestType == 0x80 && bRequest == 6 && (wValue >> 8) == 3; }
    uint8_t unitId() const { return (uint8_t) (wIndex >> 8); }
    uint8_t controlSelector() const { return (uint8_t) (wValue >> 8); }
    uint8_t channel() const { return (uint8_t) (wValue & 0xFF); }
    uint16_t memoryOffset() const { return wValue; }

    /** The 8-byte setup packet as it goes on the wire. */
    std::array<uint8_t, 8> setupPacket() const;

    /** A line for failure messages, such as "SET CUR unit 15 cs 2 ch 3 [FF FF FF FF]". */
    juce::String describe() const;
};

/** Which requests a fault or a count applies to; an empty field matches anything. */
struct SimulatedUacRequestMatch
{
    std::optional<uint8_t> unitId;
    std::optional<uint8_t> bRequest;
    std::optional<uint8_t> controlSelector;
    std::optional<uint8_t> channel;
    std::optional<bool> isGet;

    /** Class requests only (standard requests such as string reads never match). */
    bool classRequestsOnly = true;

    bool matches (const SimulatedUacRequest& request) const;

    static SimulatedUacRequestMatch anyClassRequest() { return {}; }
    static SimulatedUacRequestMatch unit (uint8_t id);
    static SimulatedUacRequestMatch control (uint8_t id, uint8_t selector);
};
} // namespace corvane::test
