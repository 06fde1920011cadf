#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace corvane::test
{
/** One audio-control entity of a simulated device, as small as a test needs to say it: what it
    is, its id, its name and its channels. The descriptor builder turns it into UAC2 bytes. */
struct SimulatedUacEntity
{
    enum class Kind
    {
        inputTerminal,
        outputTerminal,
        mixerUnit,
        selectorUnit,
        featureUnit,
        extensionUnit,
        clockSource,
        clockSelector
    };

    Kind kind = Kind::extensionUnit;
    uint8_t id = 0;

    /** The entity's string descriptor; empty gives string index 0. */
    juce::String name;

    /** Output channels of terminals, mixer and extension units (feature units take their
        source's). */
    uint8_t channels = 0;

    /** Source ids: the input pins of mixer, selector and extension units and clock selectors;
        the one source of feature units and output terminals. */
    std::vector<uint8_t> sources;

    uint16_t extensionCode = 0;
    uint16_t terminalType = 0x0101;

    /** The clock entity of a terminal. */
    uint8_t clockId = 0;

    /** bmAttributes of a clock source (the clock type in bits 0-1). */
    uint8_t clockAttributes = 0x03;

    static SimulatedUacEntity inputTerminal (uint8_t id, juce::String name, uint8_t channels,
                                             uint16_t terminalType = 0x0101, uint8_t clockId = 0);
    static SimulatedUacEntity outputTerminal (uint8_t id, juce::String name, uint8_t source,
                                              uint16_t terminalType = 0x0301, uint8_t clockId = 0);
    static SimulatedUacEntity mixerUnit (uint8_t id, juce::String name, std::vector<uint8_t> sources, uint8_t channels);
    static SimulatedUacEntity selectorUnit (uint8_t id, juce::String name, std::vector<uint8_t> sources);
    static SimulatedUacEntity featureUnit (uint8_t id, juce::String name, uint8_t source);
    static SimulatedUacEntity extensionUnit (uint8_t id, juce::String name, uint16_t extensionCode, uint8_t channels,
                                             std::vector<uint8_t> sources = {});
    static SimulatedUacEntity clockSource (uint8_t id, juce::String name, uint8_t clockAttributes = 0x03);
    static SimulatedUacEntity clockSelector (uint8_t id, juce::String name, std::vector<uint8_t> clockSources);
};
} // namespace corvane::test
