/*
 * Factory functions that each build one audio-control entity for a simulated device description.
 * Every factory starts from the shared helper, which sets kind, id and name. It then fills only
 * the fields that kind uses. All other fields keep the struct's defaults, so a clock source keeps
 * an empty source list and zero channels, and a terminal keeps the default terminal type unless
 * the caller passes one.
 */
#include "testing/uac/SimulatedUacEntity.h"

namespace corvane::test
{
namespace
{
// Sets only the three fields every kind carries; each public factory fills the rest for its own
// kind.
SimulatedUacEntity make (SimulatedUacEntity::Kind kind, uint8_t id, juce::String name)
{
    SimulatedUacEntity entity;
    entity.kind = kind;
    entity.id = id;
    entity.name = std::move (name);
    return entity;
}
} // namespace

SimulatedUacEntity SimulatedUacEntity::inputTerminal (uint8_t id, juce::String name, uint8_t channels,
                                                      uint16_t terminalType, uint8_t clockId)
{
    auto entity = make (Kind::inputTerminal, id, std::move (name));
    entity.channels = channels;
    entity.terminalType = terminalType;
    entity.clockId = clockId;
    return entity;
}

SimulatedUacEntity SimulatedUacEntity::outputTerminal (uint8_t id, juce::String name, uint8_t source,
                                                       uint16_t terminalType, uint8_t clockId)
{
    auto entity = make (Kind::outputTerminal, id, std::move (name));
    // An output terminal's single source is stored as a one-element list, in the same sources
    // field that multi-input units fill.
    entity.sources = {source};
    entity.terminalType = terminalType;
    entity.clockId = clockId;
    return entity;
}

SimulatedUacEntity SimulatedUacEntity::mixerUnit (uint8_t id, juce::String name, std::vector<uint8_t> sources,
                                                  uint8_t channels)
{
    auto entity = make (Kind::mixerUnit, id, std::move (name));
    entity.sources = std::move (sources);
    entity.channels = channels;
    return entity;
}

SimulatedUacEntity SimulatedUacEntity::selectorUnit (uint8_t id, juce::String name, std::vector<uint8_t> sources)
{
    auto entity = make (Kind::selectorUnit, id, std::move (name));
    entity.sources = std::move (sources);
    return entity;
}

SimulatedUacEntity SimulatedUacEntity::featureUnit (uint8_t id, juce::String name, uint8_t source)
{
    auto entity = make (Kind::featureUnit, id, std::move (name));
    // Channels stay 0 here, because the struct's rule is that a feature unit takes its channel
    // count from its source.
    entity.sources = {source};
    return entity;
}

SimulatedUacEntity SimulatedUacEntity::extensionUnit (uint8_t id, juce::String name, uint16_t extensionCode,
                                                      uint8_t channels, std::vector<uint8_t> sources)
{
    auto entity = make (Kind::extensionUnit, id, std::move (name));
    entity.extensionCode = extensionCode;
    entity.channels = channels;
    entity.sources = std::move (sources);
    return entity;
}

SimulatedUacEntity SimulatedUacEntity::clockSource (uint8_t id, juce::String name, uint8_t clockAttributes)
{
    auto entity = make (Kind::clockSource, id, std::move (name));
    entity.clockAttributes = clockAttributes;
    return entity;
}

SimulatedUacEntity SimulatedUacEntity::clockSelector (uint8_t id, juce::String name, std::vector<uint8_t> clockSources)
{
    // The selectable clock ids go into the ordinary sources list, as the input pins of selector
    // and mixer units do.
    auto entity = make (Kind::clockSelector, id, std::move (name));
    entity.sources = std::move (clockSources);
    return entity;
}
} // namespace corvane::test
