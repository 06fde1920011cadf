#pragma once

#include "testing/uac/SimulatedUacEntity.h"

namespace corvane::test
{
/** Everything a simulated USB Audio Class 2 device is: its identity, its audio-control entities
    in descriptor order, its change register and the sample rates its clock sources offer. */
struct SimulatedUacDescription
{
    uint16_t vendorId = 0x6B3E;
    uint16_t productId = 0;
    uint16_t releaseNumber = 0x0114;
    juce::String manufacturer{"Corvane"};
    juce::String productName;

    /** The location id the handle reports as its uid. */
    uint32_t locationId = 0x01100000;

    std::vector<SimulatedUacEntity> entities;

    /** The extension unit and control selector of the change register (unit 0: none). */
    uint8_t changeRegisterUnit = 0;
    uint8_t changeRegisterSelector = 0;

    /** Discrete rates the clock sources announce (GET RANGE) and the rate they start at. */
    std::vector<uint32_t> sampleRates{44100, 48000, 88200, 96000};
    uint32_t initialSampleRate = 48000;

    /** The entity with the id, or null. */
    const SimulatedUacEntity* findEntity (uint8_t id) const;

    /** The output channel count of entity `id` as the audio-class layer computes it (feature
        units and chains of them follow their source). */
    uint8_t outputChannelsOf (uint8_t id) const;
};
} // namespace corvane::test
