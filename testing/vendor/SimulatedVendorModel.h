#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace corvane::test
{
/** The vendor side of the simulated compact device: its parameters, its change queue, its meter
    blocks and the commands it received, and the answers to vendor requests. Not locked: the
    device that holds it serialises every use. */
class SimulatedVendorModel
{
public:
    /** The parameter address (type, instance, parameter id). */
    using ParameterAddress = std::tuple<uint8_t, uint8_t, uint8_t>;

    /** One received command: its number and bytes. */
    using Command = std::pair<uint16_t, std::vector<uint8_t>>;

    void setParameter (const ParameterAddress& address, std::vector<uint8_t> bytes);
    std::vector<uint8_t> getParameter (const ParameterAddress& address) const;

    /** Stores the bytes and queues a change entry, as a front-panel change does. */
    void changeOnDevice (const ParameterAddress& address, std::vector<uint8_t> bytes);

    size_t getPendingChangeCount() const { return changes.size(); }
    void setMeterLevels (uint16_t meterId, std::vector<uint16_t> levels);
    const std::vector<Command>& getCommands() const { return commands; }

    /** Runs after each received command, under the device's lock, with this model; what a
        command does to the device's parameters. */
    std::function<void (SimulatedVendorModel&, const Command&)> onCommand;

    /** Runs, under the device's lock, before each read of the change queue: work a device
        finishes between the host's polls. */
    std::function<void (SimulatedVendorModel&)> onChangeRead;

    /** Runs, under the device's lock, after the host has written a parameter, with the bytes it
        held before: what a write does besides storing the bytes. */
    std::function<void (SimulatedVendorModel&, const ParameterAddress&, const std::vector<uint8_t>& previous)>
        onParameterWrite;

    /** Answers one vendor request: the bytes transferred, or LIBUSB_ERROR_PIPE (a stall) for a
        request the device does not know. `onVendorInterface` tells whether wIndex names the
        claimed vendor interface. */
    int answer (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, unsigned char* data,
                uint16_t length, bool onVendorInterface);

private:
    int popChange (unsigned char* data, uint16_t length);
    int readMeter (uint16_t meterId, unsigned char* data, uint16_t length) const;

    std::map<ParameterAddress, std::vector<uint8_t>> parameters;
    std::deque<ParameterAddress> changes;
    std::map<uint16_t, std::vector<uint16_t>> meters;
    std::vector<Command> commands;
};
} // namespace corvane::test
