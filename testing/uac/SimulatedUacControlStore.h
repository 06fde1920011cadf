#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace corvane::test
{
/** What a simulated device holds: control values keyed by unit, control selector and channel
    (exactly the bytes last written), RANGE answers, memory blocks by unit and offset, and the
    change register's queue of reports. Not locked: its device guards it. */
class SimulatedUacControlStore
{
public:
    using Bytes = std::vector<uint8_t>;

    void setValue (uint8_t unit, uint8_t selector, uint8_t channel, Bytes value);
    std::optional<Bytes> getValue (uint8_t unit, uint8_t selector, uint8_t channel) const;

    void setRange (uint8_t unit, uint8_t selector, uint8_t channel, Bytes reply);
    std::optional<Bytes> getRange (uint8_t unit, uint8_t selector, uint8_t channel) const;

    void setMemory (uint8_t unit, uint16_t offset, Bytes block);
    std::optional<Bytes> getMemory (uint8_t unit, uint16_t offset) const;

    /** Appends a report of a change of (unit, selector, channel) to the queue of the change
        register held by extension unit `registerUnit`. */
    void queueChange (uint8_t registerUnit, uint8_t unit, uint8_t selector, uint16_t channel);

    /** The next report of that register: selector, channel low, channel high, unit; FF 00 00 00
        when nothing changed. */
    Bytes popChange (uint8_t registerUnit);

    size_t pendingChanges (uint8_t registerUnit) const;

private:
    using Key = std::tuple<uint8_t, uint8_t, uint8_t>;

    std::map<Key, Bytes> values;
    std::map<Key, Bytes> ranges;
    std::map<std::pair<uint8_t, uint16_t>, Bytes> memory;
    std::map<uint8_t, std::deque<Bytes>> changes;
};
} // namespace corvane::test
