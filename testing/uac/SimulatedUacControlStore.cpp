/*
 * Holds the simulated device's state in four ordered maps. Control values and RANGE replies are
 * keyed by unit, selector and channel, memory blocks by unit and offset, and change reports sit in
 * one FIFO per register unit. Setters replace whole entries, and getters return copies or nullopt.
 */
#include "testing/uac/SimulatedUacControlStore.h"

namespace corvane::test
{
namespace
{
template <typename Map, typename Key>
std::optional<SimulatedUacControlStore::Bytes> lookUp (const Map& map, const Key& key)
{
    const auto it = map.find (key);
    // Copies the stored bytes, so callers cannot change the store through the result.
    return it != map.end() ? std::optional<SimulatedUacControlStore::Bytes> (it->second) : std::nullopt;
}
} // namespace

void SimulatedUacControlStore::setValue (uint8_t unit, uint8_t selector, uint8_t channel, Bytes value)
{
    values[{unit, selector, channel}] = std::move (value);
}

std::optional<SimulatedUacControlStore::Bytes> SimulatedUacControlStore::getValue (uint8_t unit, uint8_t selector,
                                                                                   uint8_t channel) const
{
    return lookUp (values, Key{unit, selector, channel});
}

void SimulatedUacControlStore::setRange (uint8_t unit, uint8_t selector, uint8_t channel, Bytes reply)
{
    ranges[{unit, selector, channel}] = std::move (reply);
}

std::optional<SimulatedUacControlStore::Bytes> SimulatedUacControlStore::getRange (uint8_t unit, uint8_t selector,
                                                                                   uint8_t channel) const
{
    return lookUp (ranges, Key{unit, selector, channel});
}

void SimulatedUacControlStore::setMemory (uint8_t unit, uint16_t offset, Bytes block)
{
    memory[{unit, offset}] = std::move (block);
}

std::optional<SimulatedUacControlStore::Bytes> SimulatedUacControlStore::getMemory (uint8_t unit, uint16_t offset) const
{
    return lookUp (memory, std::make_pair (unit, offset));
}

void SimulatedUacControlStore::queueChange (uint8_t registerUnit, uint8_t unit, uint8_t selector, uint16_t channel)
{
    // The channel is split low byte first into the report's middle bytes: channel 0x0102 gives
    // {selector, 0x02, 0x01, unit}.
    changes[registerUnit].push_back ({selector, (uint8_t) (channel & 0xFF), (uint8_t) (channel >> 8), unit});
}

SimulatedUacControlStore::Bytes SimulatedUacControlStore::popChange (uint8_t registerUnit)
{
    // operator[] creates an empty queue for an unseen register, which then yields the no-change
    // report.
    auto& queue = changes[registerUnit];

    if (queue.empty())
        return {0xFF, 0, 0, 0};

    auto next = queue.front();
    queue.pop_front();
    return next;
}

size_t SimulatedUacControlStore::pendingChanges (uint8_t registerUnit) const
{
    // Uses find rather than operator[], so asking about a register creates no queue.
    const auto it = changes.find (registerUnit);
    return it != changes.end() ? it->second.size() : 0;
}
} // namespace corvane::test
