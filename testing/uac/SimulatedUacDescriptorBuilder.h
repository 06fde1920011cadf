#pragma once

#include "testing/uac/SimulatedUacDescription.h"

#include <map>

namespace corvane::test
{
/** Turns a device description into the bytes a real device returns: the device descriptor, one
    configuration (interface association, audio-control interface 0 with its class-specific
    block, a streaming interface with two alternate settings) and the string table. */
class SimulatedUacDescriptorBuilder
{
public:
    struct Result
    {
        std::vector<uint8_t> deviceDescriptor;
        std::vector<uint8_t> configuration;

        /** String descriptors by index (0 is the language list, not held here). */
        std::map<uint8_t, juce::String> strings;
    };

    static constexpr uint8_t manufacturerStringIndex = 1;
    static constexpr uint8_t productStringIndex = 2;

    static Result build (const SimulatedUacDescription& description);

    /** The UAC2 descriptor of one entity; `strings` receives its name. */
    static std::vector<uint8_t> entityDescriptor (const SimulatedUacDescription& description,
                                                  const SimulatedUacEntity& entity, uint8_t stringIndex);
};
} // namespace corvane::test
