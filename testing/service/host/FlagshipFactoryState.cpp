/*
 * Fills a simulated flagship's room-correction memory and its profile slots with the state the
 * service expects from a new device. apply builds the band blocks once and writes the same bytes
 * for each of the 16 channels. For each channel it also writes one coefficient area per
 * sample-rate slot, recomputed from the same default filter table, so the coefficients always
 * match the bands beside them. Last, it writes one named profile into slot 0 through
 * SimulatedProfileUnits.
 */
#include "FlagshipFactoryState.h"

#include "Device/USB/Common/FilterCoefficientForms.h"
#include "Device/USB/Common/FilterMemBlock.h"
#include "Device/USB/Common/RoomCorrectionVocabulary.h"
#include "eq/Filter.h"
#include "eq/FilterIds.h"
#include "testing/uac/SimulatedProfileUnits.h"
#include "testing/uac/SimulatedUacDevice.h"
#include "testing/uac/SimulatedUacProfiles.h"

namespace corvane::test
{
namespace
{
using Vocabulary = RoomCorrectionVocabulary;

constexpr int channels = 16;

/** The crossover a new device holds: its default frequency, bypassed. */
constexpr int crossoverFrequency = 100;

// Serializes one filter block and appends it to `bytes`: the second field is always 0, the
// frequency is cut to 16 bits, and gain and quality go through FilterMemBlock::toField.
void appendBlock (std::vector<uint8_t>& bytes, int type, int frequency, float gain, float quality)
{
    const FilterMemBlock block{(uint8_t) type, 0, (uint16_t) frequency, FilterMemBlock::toField (gain),
                               FilterMemBlock::toField (quality)};
    const auto blockBytes = block.toBytes();
    bytes.insert (bytes.end(), blockBytes.begin(), blockBytes.end());
}

/** The 21 blocks the service reads per channel: 20 bands, then the crossover. */
std::vector<uint8_t> bandBlocks()
{
    std::vector<uint8_t> bytes;

    for (const auto& band : Vocabulary::defaultFilterStates)
        appendBlock (bytes, band.type, band.frequency, band.gain, band.quality);

    // The crossover is appended after every default band, so it is always the last block in the
    // list.
    appendBlock (bytes, shared::FilterIds::bypass, crossoverFrequency, 0.0f, 0.0f);
    return bytes;
}

/** The coefficients of the 20 default bands at one sample rate, as the device holds them. */
std::vector<uint8_t> coefficientBlocks (double sampleRate)
{
    std::vector<uint8_t> bytes;

    for (const auto& band : Vocabulary::defaultFilterStates)
    {
        shared::Filter::BiquadCoefficients coefficients{};
        // The biquad is computed at this sample rate for each band, so the same band gives
        // different words in each sample-rate slot; the words are concatenated in the table's band
        // order.
        shared::Filter::calculateBiquadFilter ((float) sampleRate, (shared::FilterIds::FilterTypeId) band.type,
                                               (float) band.frequency, band.gain, band.quality, coefficients);
        const auto words = FilterCoefficientForms::toDeviceBytes (coefficients);
        bytes.insert (bytes.end(), words.begin(), words.end());
    }

    return bytes;
}
} // namespace

void FlagshipFactoryState::apply (SimulatedUacDevice& device)
{
    constexpr auto unit = SimulatedUacProfiles::flagshipRoomCorrectionUnit;
    const auto blocks = bandBlocks();

    for (int channel = 1; channel <= channels; ++channel)
    {
        // The band list sits at the channel number shifted into the high byte, for example channel
        // 3 at 0x0300.
        device.setMemory (unit, (uint16_t) (channel << 8), blocks);

        // Each slot's coefficients go at 0x8000 | channel << 8 | slot << 5, for example channel 3,
        // slot 2 gives 0x8000 | 0x0300 | 0x0040 = 0x8340. With channels up to 16 and slots below
        // 8, the three parts do not overlap.
        for (const auto slot : Vocabulary::sampleRateIndices)
            device.setMemory (unit, (uint16_t) (0x8000 | channel << 8 | slot << 5),
                              coefficientBlocks (Vocabulary::SAMPLE_RATES[(size_t) slot]));
    }

    // Slot 0, valid, first in the list; the manager's active slot reads 0 unless set.
    SimulatedProfileUnits (device, SimulatedUacProfiles::flagshipProfileManagerUnit,
                           SimulatedUacProfiles::flagshipProfileSlotUnit)
        .setSlot (0, profileName, 0, 0, 1, 0);
}
} // namespace corvane::test
