/*
 * Stores vendor parameters, a change queue, meter levels and received commands, and answers vendor
 * control requests from them through `answer`. Optional callbacks let a device add behaviour when
 * a command arrives, before the change queue is read and after the host writes a parameter.
 */
#include "testing/vendor/SimulatedVendorModel.h"

#include <libusb.h>

#include <algorithm>
#include <cstring>

namespace corvane::test
{
namespace
{
constexpr uint8_t requestTypeOut = 0x41;
constexpr uint8_t requestTypeIn = 0xC1;
constexpr uint8_t noChange = 0xFF;

// Copies at most `length` bytes and returns how many; with zero bytes memcpy is skipped.
int copyOut (const std::vector<uint8_t>& bytes, unsigned char* data, uint16_t length)
{
    const auto count = std::min (bytes.size(), (size_t) length);

    if (count > 0)
        std::memcpy (data, bytes.data(), count);

    return (int) count;
}
} // namespace

void SimulatedVendorModel::setParameter (const ParameterAddress& address, std::vector<uint8_t> bytes)
{
    parameters[address] = std::move (bytes);
}

std::vector<uint8_t> SimulatedVendorModel::getParameter (const ParameterAddress& address) const
{
    const auto found = parameters.find (address);
    // Returns a copy, empty for an unknown address.
    return found == parameters.end() ? std::vector<uint8_t>() : found->second;
}

void SimulatedVendorModel::changeOnDevice (const ParameterAddress& address, std::vector<uint8_t> bytes)
{
    parameters[address] = std::move (bytes);
    // Queued even when the same address is already queued, so duplicates come out once each.
    changes.push_back (address);
}

void SimulatedVendorModel::setMeterLevels (uint16_t meterId, std::vector<uint16_t> levels)
{
    meters[meterId] = std::move (levels);
}

int SimulatedVendorModel::popChange (unsigned char* data, uint16_t length)
{
    // Runs first, so changes it queues are popped by this same read.
    if (onChangeRead != nullptr)
        onChangeRead (*this);

    std::vector<uint8_t> entry{noChange, 0, 0, 0};

    if (!changes.empty())
    {
        const auto [type, instance, parameterId] = changes.front();
        changes.pop_front();
        entry = {parameterId, instance, 0, type};
    }

    return copyOut (entry, data, length);
}

int SimulatedVendorModel::readMeter (uint16_t meterId, unsigned char* data, uint16_t length) const
{
    const auto found = meters.find (meterId);

    // An unknown meter stalls; a known one with no levels answers 0 bytes.
    if (found == meters.end())
        return LIBUSB_ERROR_PIPE;

    std::vector<uint8_t> bytes;

    for (auto level : found->second)
    {
        bytes.push_back ((uint8_t) (level & 0xFF));
        bytes.push_back ((uint8_t) (level >> 8));
    }

    return copyOut (bytes, data, length);
}

int SimulatedVendorModel::answer (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                  unsigned char* data, uint16_t length, bool onVendorInterface)
{
    // The type comes from wIndex's high byte, and the instance and id from wValue: value 0x0100
    // with index 0x0002 is (0, 0, 1).
    const ParameterAddress parameter{(uint8_t) (index >> 8), (uint8_t) (value & 0xFF), (uint8_t) (value >> 8)};

    // The change queue is read with wIndex 0; everything else addresses the vendor interface.
    if (requestType == requestTypeIn && request == 3)
        return popChange (data, length);

    if (!onVendorInterface)
        return LIBUSB_ERROR_PIPE;

    if (requestType == requestTypeOut && request == 1)
    {
        // The old bytes are captured before the write replaces them with exactly `length` bytes,
        // and are then handed to the callback.
        auto previous = getParameter (parameter);
        parameters[parameter].assign (data, data + length);

        if (onParameterWrite != nullptr)
            onParameterWrite (*this, parameter, previous);

        return length;
    }

    if (requestType == requestTypeIn && request == 1)
    {
        const auto found = parameters.find (parameter);
        // Unlike getParameter, a missing parameter stalls instead of reading empty.
        return found == parameters.end() ? LIBUSB_ERROR_PIPE : copyOut (found->second, data, length);
    }

    if (requestType == requestTypeIn && request == 4)
        return readMeter (value, data, length);

    if (requestType == requestTypeOut && request == 5)
    {
        // The command is recorded before the callback, which gets the stored entry.
        commands.emplace_back (value, std::vector<uint8_t> (data, data + length));

        if (onCommand != nullptr)
            onCommand (*this, commands.back());

        return length;
    }

    return LIBUSB_ERROR_PIPE;
}
} // namespace corvane::test
