/*
 * Serialises a description into USB descriptor bytes. entityDescriptor emits one class-specific
 * descriptor per entity, and build assembles the device descriptor, the string table and a
 * configuration that wraps the entities' audio-control block between fixed interface descriptors.
 * Entity names take string indices from 3 upward in entity order, after the manufacturer at 1 and
 * the product at 2. Lengths that depend on content are patched after the bytes are appended: each
 * entity's first byte, the header's total at bytes 6 and 7, and the configuration's total at bytes
 * 2 and 3.
 */
#include "testing/uac/SimulatedUacDescriptorBuilder.h"

namespace corvane::test
{
namespace
{
using Bytes = std::vector<uint8_t>;

void put16 (Bytes& out, uint16_t value)
{
    // Little-endian: 0x1234 is written as 0x34 then 0x12.
    out.push_back ((uint8_t) (value & 0xFF));
    out.push_back ((uint8_t) (value >> 8));
}

void put32 (Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((uint8_t) (value >> (8 * i)));
}

void finishLength (Bytes& descriptor)
{
    // Called last, after the string index, so the count includes every byte; it assumes a
    // descriptor shorter than 256 bytes.
    descriptor[0] = (uint8_t) descriptor.size();
}

uint32_t channelConfig (uint8_t channels)
{
    // One bit per channel from bit 0: 2 channels give 0x3 and 6 give 0x3F. 32 or more set all
    // bits, since shifting a 32-bit value by 32 is undefined.
    return channels >= 32 ? 0xFFFFFFFFu : ((1u << channels) - 1u);
}
} // namespace

std::vector<uint8_t> SimulatedUacDescriptorBuilder::entityDescriptor (const SimulatedUacDescription& description,
                                                                      const SimulatedUacEntity& entity,
                                                                      uint8_t stringIndex)
{
    using Kind = SimulatedUacEntity::Kind;
    // Byte 0 is a placeholder that finishLength overwrites.
    Bytes d{0, 0x24};
    const auto pins = (uint8_t) entity.sources.size();
    // Entities without sources write 0 where a source id is expected.
    const auto firstSource = entity.sources.empty() ? (uint8_t) 0 : entity.sources.front();

    switch (entity.kind)
    {
        case Kind::inputTerminal:
            d.insert (d.end(), {0x02, entity.id});
            put16 (d, entity.terminalType);
            d.insert (d.end(), {0, entity.clockId, entity.channels});
            put32 (d, channelConfig (entity.channels));
            d.push_back (0);
            put16 (d, 0x0000);
            break;
        case Kind::outputTerminal:
            d.insert (d.end(), {0x03, entity.id});
            put16 (d, entity.terminalType);
            d.insert (d.end(), {0, firstSource, entity.clockId});
            put16 (d, 0x0000);
            break;
        case Kind::mixerUnit:
        {
            d.insert (d.end(), {0x04, entity.id, pins});
            d.insert (d.end(), entity.sources.begin(), entity.sources.end());
            d.push_back (entity.channels);
            put32 (d, channelConfig (entity.channels));
            d.push_back (0);

            // Every crossing of an input channel with an output channel is programmable.
            unsigned int inputs = 0;

            for (auto source : entity.sources)
                inputs += description.outputChannelsOf (source);

            // The control bitmap has one bit per crossing, rounded up to whole bytes with at least
            // one byte. 2 inputs by 2 outputs give 4 crossings and one byte of 0xFF; 6 by 2 give
            // 12 crossings and two bytes.
            const auto crossings = inputs * entity.channels;
            d.insert (d.end(), juce::jmax (1u, (crossings + 7) / 8), 0xFF);
            d.push_back (0);
            break;
        }
        case Kind::selectorUnit:
            d.insert (d.end(), {0x05, entity.id, pins});
            d.insert (d.end(), entity.sources.begin(), entity.sources.end());
            d.push_back (0x03);
            break;
        case Kind::featureUnit:
        {
            d.insert (d.end(), {0x06, entity.id, firstSource});
            // The channel count follows the source through outputChannelsOf; it is 0 when the
            // source cannot be resolved.
            const auto channels = description.outputChannelsOf (firstSource);

            // The loop runs to channels inclusive, giving one word for the master (channel 0) plus
            // one per channel: a 2-channel source yields 3 words.
            for (unsigned int channel = 0; channel <= channels; ++channel)
                put32 (d, 0x0000000F); // mute and volume, readable and writable
            break;
        }
        case Kind::extensionUnit:
            d.insert (d.end(), {0x09, entity.id});
            put16 (d, entity.extensionCode);
            d.push_back (pins);
            d.insert (d.end(), entity.sources.begin(), entity.sources.end());
            d.push_back (entity.channels);
            put32 (d, channelConfig (entity.channels));
            d.insert (d.end(), {0, 0x03});
            break;
        case Kind::clockSource:
            d.insert (d.end(), {0x0A, entity.id, entity.clockAttributes, 0x07, 0});
            break;
        case Kind::clockSelector:
            d.insert (d.end(), {0x0B, entity.id, pins});
            d.insert (d.end(), entity.sources.begin(), entity.sources.end());
            d.push_back (0x03);
            break;
    }

    // Appended last for every kind; it is 0 when the entity is unnamed.
    d.push_back (stringIndex);
    finishLength (d);
    return d;
}

SimulatedUacDescriptorBuilder::Result SimulatedUacDescriptorBuilder::build (const SimulatedUacDescription& description)
{
    Result result;
    result.strings[manufacturerStringIndex] = description.manufacturer;
    result.strings[productStringIndex] = description.productName;

    auto& device = result.deviceDescriptor;
    device = {18, 0x01, 0x00, 0x02, 0xEF, 0x02, 0x01, 64};
    put16 (device, description.vendorId);
    put16 (device, description.productId);
    put16 (device, description.releaseNumber);
    device.insert (device.end(), {manufacturerStringIndex, productStringIndex, 0, 1});

    // The audio-control block: header first, its wTotalLength patched once the block is known.
    Bytes controlBlock{9, 0x24, 0x01, 0x00, 0x02, 0x08, 0, 0, 0};
    uint8_t nextString = 3;

    for (auto& entity : description.entities)
    {
        uint8_t stringIndex = 0;

        // Unnamed entities take index 0 and add no string.
        if (entity.name.isNotEmpty())
        {
            stringIndex = nextString++;
            result.strings[stringIndex] = entity.name;
        }

        const auto descriptor = entityDescriptor (description, entity, stringIndex);
        controlBlock.insert (controlBlock.end(), descriptor.begin(), descriptor.end());
    }

    // Covers the header and every entity descriptor, written low byte first once all of them are
    // appended.
    controlBlock[6] = (uint8_t) (controlBlock.size() & 0xFF);
    controlBlock[7] = (uint8_t) (controlBlock.size() >> 8);

    auto& config = result.configuration;
    config = {9, 0x02, 0, 0, 2, 1, 0, 0x80, 250};
    config.insert (config.end(), {8, 0x0B, 0, 2, 0x01, 0x00, 0x20, 0});
    config.insert (config.end(), {9, 0x04, 0, 0, 0, 0x01, 0x01, 0x20, 0});
    config.insert (config.end(), controlBlock.begin(), controlBlock.end());

    // A streaming interface: its class-specific descriptors (type 0x24 as well) lie beyond the
    // audio-control block and must not be taken for units.
    config.insert (config.end(), {9, 0x04, 1, 0, 0, 0x01, 0x02, 0x20, 0});
    config.insert (config.end(), {9, 0x04, 1, 1, 1, 0x01, 0x02, 0x20, 0});
    config.insert (config.end(), {16, 0x24, 0x01, 1, 0, 0x01, 0x01, 0, 0, 0, 2, 0x03, 0, 0, 0, 0});
    config.insert (config.end(), {6, 0x24, 0x02, 0x01, 4, 24});
    config.insert (config.end(), {7, 0x05, 0x01, 0x05, 0x00, 0x02, 0x01});
    config.insert (config.end(), {8, 0x25, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00});

    // Patched last, so the total includes the streaming interface descriptors appended after the
    // audio-control block.
    config[2] = (uint8_t) (config.size() & 0xFF);
    config[3] = (uint8_t) (config.size() >> 8);
    return result;
}
} // namespace corvane::test
